// The text box on GTK 3. GTK is initialised lazily on the first dialog, so a
// run that never opens one never connects a second time to the display.

#include "ofSystemUtils.h"

#include "ofAppState.h"
#include "ofLog.h"

#include <gtk/gtk.h>

namespace {

bool gtkReady() {
    static const bool ready = [] {
        // gtk_init would otherwise switch the whole process to the
        // environment's locale, and with it every printf and stream that
        // does not pin its own.
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return ready;
}

// Lets GTK unmap the destroyed dialog now: the frame loop does not run GTK's
// main loop, so without this the dialog would stay on screen.
void drainGtkEvents() {
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

// A stop signal only notes itself (a handler can do no more); checked a few
// times a second here, it closes the dialog as "Cancel" would, so that a
// log-out or a kill never waits on a forgotten dialog.
gboolean cancelOnStopSignal(gpointer dialog) {
    if (ofkit::stopSignalReceived() != 0) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
    return G_SOURCE_CONTINUE;
}

// Whatever reached the main window while the dialog was up waited in the
// window system's queue; it must not act now that the frame loop goes on.
void discardInputToTheMainWindow() {
    // The server has taken the dialog down before the window's queue is
    // read, so input that arrives from here on is the user's next move.
    gdk_display_sync(gdk_display_get_default());
    if (const auto& discard = ofkit::appState().discardWindowInput) {
        discard();
    }
}
} // namespace

std::string ofSystemTextBoxDialog(std::string question, std::string text) {
    if (ofkit::stopSignalReceived() != 0) {
        return text;
    }
    if (!gtkReady()) {
        ofLogError("ofSystemUtils") << "ofSystemTextBoxDialog(): no display for the dialog \""
                                    << question << "\"; answering \"" << text << "\"";
        return text;
    }

    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", question.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK, "Cancel", GTK_RESPONSE_CANCEL,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    gtk_widget_set_size_request(entry, 300, 40);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_add(GTK_CONTAINER(content), entry);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(entry);

    // Escape and the window's close button give other responses than OK and
    // so answer like "Cancel".
    const guint signalWatch = g_timeout_add(50, cancelOnStopSignal, dialog);
    std::string answer = text;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        answer = gtk_entry_get_text(GTK_ENTRY(entry));
    }
    g_source_remove(signalWatch);
    gtk_widget_destroy(dialog);
    drainGtkEvents();
    discardInputToTheMainWindow();
    return answer;
}
