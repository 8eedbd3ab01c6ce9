#pragma once
// Switches the process to a de_DE.UTF-8 locale (decimal commas), generated
// with localedef into a test's own folder, the way a dialog toolkit that
// reads the environment would; the destructor puts the C locale back.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

class ScopedCommaLocale {
public:
    ScopedCommaLocale() = default;
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;
    ~ScopedCommaLocale() { restore(); }

    // Generates the locale below `folder` and makes it current (C and C++).
    // Returns why it could not, or an empty string once numbers print with a
    // decimal comma; a test skips on a non-empty answer.
    std::string activate(const std::filesystem::path& folder) {
        const std::filesystem::path locales = folder / "locales";
        std::filesystem::create_directory(locales);
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return "no de_DE locale could be generated";
        }
        setenv("LOCPATH", locales.c_str(), 1);
        touched_ = true;
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            return "the generated de_DE locale does not load";
        }
        previous_ = std::locale::global(std::locale("de_DE.UTF-8"));
        globalSet_ = true;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%g", 0.5);
        if (std::string(probe) != "0,5") {
            return std::string("the locale writes ") + probe;
        }
        return "";
    }

    void restore() {
        if (globalSet_) {
            std::locale::global(previous_);
            globalSet_ = false;
        }
        if (touched_) {
            std::setlocale(LC_ALL, "C");
            unsetenv("LOCPATH");
            touched_ = false;
        }
    }

private:
    bool touched_ = false;
    bool globalSet_ = false;
    std::locale previous_;
};
