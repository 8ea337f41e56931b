#pragma once
// What the main window's status bar tells about files the program keeps for
// itself: the first line the log could not write and the first save of the
// user's settings (window bounds, grid layouts, scale) that failed, each once
// per run (base/uFileNotices.h). The notices have a panel of their own in the
// error colour, so the status of the active tab never hides them; a long one
// opens whole on a click.

class QMainWindow;
class QSettings;

// Gives the main window's status bar the notices panel and makes it the
// receiver of the notices (those told before included). The panel takes them
// on its own thread, whatever thread ran into the failure; the notices go back
// to waiting when the window is destroyed.
void InstallAppFileNotices(QMainWindow* mainForm);

// After `settings.sync()`: tells, once per run, that the user's settings file
// could not be written, with the cause and what to do.
void CheckUserSettingsSaved(QSettings& settings);
