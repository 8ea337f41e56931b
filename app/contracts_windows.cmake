# The windows of civil-law contracts and of indicators, opened by the main
# window's commands.
list(APPEND APP_SOURCES uContractsWindows.h uContractsWindows.cpp)
list(APPEND APP_DEPS pelvo_contracts_ui pelvo_indicators_ui)
