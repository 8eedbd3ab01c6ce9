#pragma once
// The control panel: a header bar with a title, a load icon and a save icon,
// over collapsible groups of controls built from parameter groups. Every
// control is bound to the very parameter value it shows.
//
// Main thread only. draw() needs the window's GL context; everything else
// (building, collapsing, saving, loading) works without a window.

#include "ofParameter.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ofxBaseGui {
public:
    virtual ~ofxBaseGui();

    // Title in the header bar, and the name of the panel's parameter group
    // (the root element of the settings file).
    void setName(const std::string& name);
    std::string getName() const;

    // Writes every parameter of the panel's group into `filename` (resolved in
    // the data folder), keeping the rest of an existing file as it was.
    void saveToFile(const std::string& filename);
    // Assigns every parameter found in `filename` through its setter.
    void loadFromFile(const std::string& filename);

    // One font for the texts of every panel in the process: looked for in the
    // data folder, then among the installed fonts. Logs an error when neither
    // has it; the texts are then left blank.
    static void loadFont(const std::string& filename, int fontSize, bool antialiased = true,
                         bool fullCharacterSet = false, int dpi = 0);

    // The panel's own group (named by setName), holding the added groups.
    ofParameterGroup& getParameter() { return parameters_; }
    const std::string& getFilename() const { return filename_; }

protected:
    ofParameterGroup parameters_;
    std::string filename_;
};

class ofxGuiGroup : public ofxBaseGui {
public:
    ofxGuiGroup();
    ~ofxGuiGroup() override;

    // Appends one collapsible sub-group built from `group`.
    void add(const ofParameterGroup& group);
    // Collapses every direct sub-group; deeper groups keep their state.
    void minimizeAll();

    // Collapse state of the direct sub-group at `index`, for the panel and tests.
    bool isSubGroupMinimized(std::size_t index) const;
    void setSubGroupMinimized(std::size_t index, bool minimized);

    // Number of direct sub-groups (one per add).
    std::size_t getNumSubGroups() const;
    // Collapse state of a group nested inside the direct sub-group at `index`,
    // found by the names along the way down ({"Sound Params"} for a child of
    // the sub-group). An empty path is the sub-group itself. Unknown indices
    // or paths answer false and are ignored by the setter. Nested groups start
    // expanded.
    bool isGroupMinimized(std::size_t index, const std::vector<std::string>& path) const;
    void setGroupMinimized(std::size_t index, const std::vector<std::string>& path, bool minimized);

    // Draws the panel with the current values; takes mouse input only while
    // it is drawn every frame.
    void draw();

    float getX() const { return x_; }
    float getY() const { return y_; }

protected:
    float x_ = 10.0f;
    float y_ = 10.0f;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class ofxPanel : public ofxGuiGroup {
public:
    // An empty panel at (x, y) whose icons load and save `filename`.
    ofxPanel* setup(const std::string& collectionName = "",
                    const std::string& filename = "settings.xml", float x = 10, float y = 10);
};
