# The user-interface framework: dialogs, code-built windows, window scale,
# theme and icons, window bounds, grids with grouping, sums, search and layouts.
list(APPEND UI_SOURCES
  uAppTheme.cpp uAppTheme.h
  uAppIcons.cpp uAppIcons.h
  uAppScale.cpp uAppScale.h
  uAppListeners.h
  uAppDialog.cpp uAppDialog.h
  uAppLayout.cpp uAppLayout.h
  uAppEditors.cpp uAppEditors.h
  uAppGrid.cpp uAppGrid.h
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
  uAppRibbonSettings.cpp uAppRibbonSettings.h)
