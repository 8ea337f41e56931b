# The user-interface framework: dialogs, code-built windows, window scale,
# theme and icons, window bounds, grids with grouping, sums, search and layouts,
# the ribbon and the host of tabbed module windows.
list(APPEND UI_SOURCES
  uAppTheme.cpp uAppTheme.h
  uAppIcons.cpp uAppIcons.h
  uAppScale.cpp uAppScale.h
  uAppListeners.h
  uAppWarnings.cpp uAppWarnings.h
  uAppDialog.cpp uAppDialog.h
  uAppLayout.cpp uAppLayout.h
  uAppEditors.cpp uAppEditors.h
  uAppGridView.cpp uAppGridView.h
  uAppGridGestures.cpp uAppGridGestures.h
  uAppGridModel.cpp uAppGridModel.h
  uAppGrid.cpp uAppGrid.h
  uAppGridRecords.cpp uAppGridRecords.h
  uAppGridGrouping.cpp uAppGridGrouping.h
  uAppGridLayout.cpp uAppGridLayout.h
  uAppFormState.cpp uAppFormState.h
  uAppCheckList.cpp uAppCheckList.h
  uAppGridSearch.cpp uAppGridSearch.h
  uAppDateRange.cpp uAppDateRange.h
  uAppCodeForm.cpp uAppCodeForm.h
  uAppFormHeader.cpp uAppFormHeader.h
  uAppFormFit.cpp uAppFormFit.h
  uAppWindowState.cpp uAppWindowState.h
  uAppLabelCopy.cpp uAppLabelCopy.h
  uAppMouseWheel.cpp uAppMouseWheel.h
  uAppRibbonSettings.cpp uAppRibbonSettings.h
  uAppCommand.cpp uAppCommand.h
  uAppRibbon.cpp uAppRibbon.h
  uAppMdi.cpp uAppMdi.h)

# The values, the data store and the sums of the list grid build on QtCore
# alone, in a library of their own: the store must never need a widget.
add_library(pelvo_ui_griddata STATIC
  uAppGridValues.cpp uAppGridValues.h
  uAppGridData.cpp uAppGridData.h
  uAppGridSummary.cpp uAppGridSummary.h)
target_link_libraries(pelvo_ui_griddata PUBLIC pelvo_options pelvo_base Qt6::Core)
list(APPEND UI_DEPS pelvo_ui_griddata)
