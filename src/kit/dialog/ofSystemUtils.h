#pragma once
// Modal system dialogs. The frame loop waits while one is open.

#include <string>

// A modal dialog with `question` as its message, one text field holding
// `text`, and the buttons "OK" and "Cancel". Returns the field's text (UTF-8)
// on "OK" or Return, and `text` on "Cancel" or when the dialog is closed.
// Without a display it logs an error and returns `text`. A stop signal
// (see ofkit::noteStopSignal) closes it as "Cancel" within a tenth of a
// second, or keeps it from opening. Keys and clicks that reached the main
// window while it was open are dropped as it closes.
std::string ofSystemTextBoxDialog(std::string question, std::string text = "");
