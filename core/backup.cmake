# Settings of the automatic database backup (the backup itself belongs to the
# database tools).
list(APPEND CORE_SOURCES uDbAutoBackupSettings.h uDbAutoBackupSettings.cpp)
