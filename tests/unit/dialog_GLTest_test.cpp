// The song-title dialog on a real display (Xvfb): its layout, and which
// text each way of closing it answers. A GLib timer plays the user while
// the dialog's own loop runs.

#include "LogCapture.h"
#include "ofLog.h"
#include "ofSystemUtils.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// GTK and the libraries under it keep their caches and the session bus for
// the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its name and reads one pattern per line. Leaks whose
    // stacks pass through these libraries are not reported.
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libX11.so\n"
           "leak:libatk\n";
}

namespace {

// Walks every toplevel window and keeps the last one that is a visible dialog, or nullptr if there
// is none. Only the list is freed, because the windows in it carry no extra reference.
GtkWidget* openDialog() {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            found = GTK_WIDGET(w->data);
        }
    }
    g_list_free(windows);
    return found;
}

// Depth-first search for the first text entry. It returns nullptr for a widget that is not a
// container, and it stops looping over the children as soon as one subtree has an entry.
GtkWidget* findEntry(GtkWidget* widget) {
    if (GTK_IS_ENTRY(widget)) {
        return widget;
    }
    if (!GTK_IS_CONTAINER(widget)) {
        return nullptr;
    }
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c != nullptr && found == nullptr; c = c->next) {
        found = findEntry(GTK_WIDGET(c->data));
    }
    g_list_free(children);
    return found;
}

// What the dialog showed, as seen from inside its loop.
struct Seen {
    std::string message;
    std::string fieldText;
    // The size request set on the field; GTK reports -1 for a side that was never set.
    int fieldWidth = 0;
    int fieldHeight = 0;
    std::vector<std::string> buttons;
};

// g_object_get hands over a newly allocated copy of the message text, which is freed once it has
// been copied. The buttons are read from the parent of the OK button, in container order, so the
// test can check which one comes first.
Seen inspect(GtkWidget* dialog, GtkWidget* entry) {
    Seen seen;
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, nullptr);
    seen.message = text != nullptr ? text : "";
    g_free(text);
    seen.fieldText = gtk_entry_get_text(GTK_ENTRY(entry));
    gtk_widget_get_size_request(entry, &seen.fieldWidth, &seen.fieldHeight);
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    if (ok != nullptr && GTK_IS_CONTAINER(gtk_widget_get_parent(ok))) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(ok)));
        for (GList* c = children; c != nullptr; c = c->next) {
            if (GTK_IS_BUTTON(c->data)) {
                seen.buttons.push_back(gtk_button_get_label(GTK_BUTTON(c->data)));
            }
        }
        g_list_free(children);
    }
    return seen;
}

using UserAction = std::function<void(GtkWidget* dialog, GtkWidget* entry)>;

// Shared between the test and the timer callback through a pointer. acted tells the test whether
// the callback ever reached the dialog.
struct Player {
    UserAction act;
    Seen seen;
    bool acted = false;
};

// The timer callback. It keeps the source alive every 50 ms until a dialog is mapped and has an
// entry, and then runs once.
gboolean playUser(gpointer data) {
    auto* player = static_cast<Player*>(data);
    GtkWidget* dialog = openDialog();
    GtkWidget* entry = dialog != nullptr ? findEntry(dialog) : nullptr;
    if (entry == nullptr || !gtk_widget_get_mapped(dialog)) {
        return G_SOURCE_CONTINUE;
    }
    // The record is taken before act types into the field, so fieldText holds the initial text.
    player->seen = inspect(dialog, entry);
    player->acted = true;
    player->act(dialog, entry);
    return G_SOURCE_REMOVE;
}

class DialogGLTest : public ::testing::Test {
protected:
    // Skips when there is no X display. The locale variable must be set before the first dialog
    // starts GTK, which is why it is set here.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display (run under Xvfb)";
        }
        // A locale GTK would switch to if it were allowed to: C.UTF-8 is on
        // every Debian system. Set before the first dialog starts GTK.
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override { unsetenv("LC_ALL"); }

    // The timer is added to the default main context, and the dialog's own loop dispatches it
    // while ofSystemTextBoxDialog blocks. If the callback never acted, its source is still
    // installed and is removed here, so it cannot fire on a later dialog. A callback that did act
    // has already removed its own source.
    std::string answer(const std::string& initial, UserAction act) {
        // Resets the record for each call, so acted and seen never carry over from the previous
        // case.
        player = Player{std::move(act), {}, false};
        const guint timer = g_timeout_add(50, playUser, &player);
        const std::string result =
            ofSystemTextBoxDialog("Please Enter the name of the song", initial);
        if (!player.acted) {
            g_source_remove(timer);
        }
        return result;
    }

    // Kept as a member so that the address given to the timer stays valid for the whole call.
    Player player;
    LogCapture log;
};

// A title with multibyte UTF-8 letters and a dash, to check that the answer comes back byte for
// byte.
void typeTitle(GtkWidget* entry) {
    gtk_entry_set_text(GTK_ENTRY(entry), "Motörhead – Ace");
}

// The dialog is cancelled at once; only what it showed is checked. After GTK has run, the process
// locale must still read "C".
TEST_F(DialogGLTest, ShowsTheQuestionOneFieldAndOkBeforeCancel) {
    answer("", [](GtkWidget* dialog, GtkWidget*) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    });
    ASSERT_TRUE(player.acted);
    EXPECT_EQ(player.seen.message, "Please Enter the name of the song");
    EXPECT_EQ(player.seen.fieldText, "");
    EXPECT_EQ(player.seen.fieldWidth, 300);
    EXPECT_EQ(player.seen.fieldHeight, 40);
    EXPECT_EQ(player.seen.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_TRUE(log.lines.empty());
    // Number texts everywhere else rely on the C locale staying in force.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

// OK and Return answer the field's text. Cancel, Escape and closing the window answer the initial
// text, whether that is empty or "preset". A lone blank comes back unchanged, not trimmed.
TEST_F(DialogGLTest, EachWayOfClosingGivesItsAnswer) {
    struct Case {
        const char* name;
        const char* initial;
        UserAction act;
        const char* expected;
    };
    const Case cases[] = {
        {"Return in the field", "",
         [](GtkWidget*, GtkWidget* entry) {
             typeTitle(entry);
             gtk_widget_activate(entry);
         },
         "Motörhead – Ace"},
        {"OK button", "",
         [](GtkWidget* dialog, GtkWidget* entry) {
             typeTitle(entry);
             gtk_button_clicked(GTK_BUTTON(
                 gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK)));
         },
         "Motörhead – Ace"},
        {"Cancel button after typing", "",
         [](GtkWidget* dialog, GtkWidget* entry) {
             typeTitle(entry);
             gtk_button_clicked(GTK_BUTTON(
                 gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL)));
         },
         ""},
        {"Escape after typing", "",
         [](GtkWidget* dialog, GtkWidget* entry) {
             typeTitle(entry);
             // What the dialog's Escape binding emits.
             g_signal_emit_by_name(dialog, "close");
         },
         ""},
        {"window closed", "",
         [](GtkWidget* dialog, GtkWidget* entry) {
             typeTitle(entry);
             gtk_window_close(GTK_WINDOW(dialog));
         },
         ""},
        {"OK on the initial text", "preset",
         [](GtkWidget*, GtkWidget* entry) { gtk_widget_activate(entry); }, "preset"},
        {"Cancel with an initial text", "preset",
         [](GtkWidget* dialog, GtkWidget* entry) {
             gtk_entry_set_text(GTK_ENTRY(entry), "changed");
             gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
         },
         "preset"},
        {"a single blank", "",
         [](GtkWidget*, GtkWidget* entry) {
             gtk_entry_set_text(GTK_ENTRY(entry), " ");
             gtk_widget_activate(entry);
         },
         " "},
    };
    // SCOPED_TRACE labels each failure with its case. Every case must close the dialog before the
    // call returns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer(c.initial, c.act), c.expected);
        EXPECT_TRUE(player.acted);
        EXPECT_EQ(player.seen.fieldText, c.initial);
        // The dialog has left the screen when the call returns.
        EXPECT_EQ(openDialog(), nullptr);
    }
}

} // namespace
