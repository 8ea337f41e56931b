# The company selection window at the session start.
list(APPEND APP_SOURCES uCompanySelection.h uCompanySelection.cpp)
list(APPEND APP_DEPS pelvo_core_ui)
