# Database tools: backups and restore, the automatic backup with its
# reminder, and their windows.
list(APPEND APP_SOURCES uDbAdminModule.cpp)
list(APPEND APP_DEPS pelvo_dbadmin_ui)
