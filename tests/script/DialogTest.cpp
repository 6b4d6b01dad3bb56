// selectFile and selectPhone with the real dialog on a real X server (run under xvfb-run), answered by
// xdotool as a user would. The dialog's filters are read from GTK inside the dialog's own loop.
#include "DesktopDriver.h"
#include "OmExtandTestFixture.h"
#include "om_extand.h"

#include <gtk/gtk.h>

#include <fstream>
#include <unistd.h>

namespace {

using omextandtest::OmExtandTest;

// What the open dialog shows: its filters' names and the one selected.
struct SeenFilters {
    bool seen = false;
    std::vector<std::string> names;
    std::string selected;
};

gboolean readFilters(gpointer data) {
    auto* seen = static_cast<SeenFilters*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr && !seen->seen; w = w->next) {
        if (!GTK_IS_FILE_CHOOSER(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(w->data);
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        for (GSList* f = filters; f != nullptr; f = f->next) {
            seen->names.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
        }
        g_slist_free(filters);
        if (GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser)) {
            seen->selected = gtk_file_filter_get_name(selected);
        }
        seen->seen = true;
    }
    g_list_free(windows);
    return seen->seen ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

class DialogTest : public OmExtandTest {
  protected:
    void SetUp() override {
        OmExtandTest::SetUp();
        char* folder = getcwd(nullptr, 0);
        savedFolder = folder;
        std::free(folder);
    }
    // The dialog may leave the process in the chosen file's folder.
    void TearDown() override {
        EXPECT_EQ(chdir(savedFolder.c_str()), 0);
        OmExtandTest::TearDown();
    }

    // Runs the Lua call while the user presses the keys; its result, and the dialog's filters.
    std::string run(const std::string& code, std::vector<std::vector<std::string>> steps, SeenFilters& seen) {
        const guint source = g_timeout_add(20, readFilters, &seen);
        platformtest::KeyboardUser user("Open", std::move(steps));
        const std::string answer = results(code);
        EXPECT_TRUE(user.succeeded()) << code;
        if (!seen.seen) g_source_remove(source);
        return answer;
    }

    std::string savedFolder;
};

const std::string imageFilterName = "image files\xEF\xBC\x88*.jpg;*.png\xEF\xBC\x89";

TEST_F(DialogTest, CancelledDialogsAnswerTheEmptyString) {
    SeenFilters phone;
    EXPECT_EQ(run("om_extand:selectPhone() == ''", {{"key", "Escape"}}, phone), "true");
    EXPECT_EQ(phone.names, std::vector<std::string>{imageFilterName});
    EXPECT_EQ(phone.selected, imageFilterName);

    SeenFilters file;
    EXPECT_EQ(run("om_extand:selectFile('Hand histories\\0*.txt;*.log\\0Everything\\0*.*\\0') == ''",
                  {{"key", "Escape"}}, file),
              "true");
    EXPECT_EQ(file.names, (std::vector<std::string>{"Hand histories", "Everything"}));
    EXPECT_EQ(file.selected, "Hand histories");
}

TEST_F(DialogTest, ATypedPathIsAnsweredInUtf8) {
    const std::string picture = dir.path() + "\xC3\xBC ber \xE2\x99\xA0.png";
    const std::string notes = dir.path() + "\xC3\xA9t\xC3\xA9.txt";
    std::ofstream(picture) << "png";
    std::ofstream(notes) << "txt";
    // Keys of their own for the non-ASCII letters: a key that xdotool maps for a moment may be read by
    // the dialog after it has been mapped back, and the letter is lost.
    platformtest::bindKeysFor(picture + notes);
    const auto typing = [](const std::string& path) {
        return std::vector<std::vector<std::string>>{
            {"key", "ctrl+l"}, {"type", "--delay", "30", path}, {"key", "Return"}};
    };

    SeenFilters phone;
    EXPECT_EQ(run("om_extand:selectPhone()", typing(picture), phone), picture);
    SeenFilters file;
    EXPECT_EQ(run("om_extand:selectFile('Notes\\0*.txt\\0')", typing(notes), file), notes);
    EXPECT_EQ(file.names, std::vector<std::string>{"Notes"});
}

} // namespace
