#pragma once
// Typed parameters and named groups of them.
//
// An ofParameter<T> is a handle on a shared value object (label, value,
// minimum, maximum, listeners). Copies of the handle, references added to a
// group and the panel control bound to it all read and write the same value.
// Every assignment through the parameter notifies its listeners at once, on
// the calling thread, even when the value is unchanged. Nothing clamps a
// value to its range: only the panel's sliders keep within it.
// Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ofAbstractParameter {
public:
    virtual ~ofAbstractParameter() = default;

    virtual std::string getName() const = 0;
    virtual void setName(const std::string& name) = 0;
    // The name as a settings-file element: see escape(); an empty name gives
    // "UnknownName" ("group" for a group).
    virtual std::string getEscapedName() const;
    // A new handle sharing this parameter's value object.
    virtual std::shared_ptr<ofAbstractParameter> newReference() const = 0;
    // True when both handles share one value object.
    virtual bool isSameAs(const ofAbstractParameter& other) const = 0;

    // Each of blank < > { } [ ] , ( ) / \ becomes "_"; everything else stays.
    static std::string escape(const std::string& name);
};

template <typename ParameterType> class ofParameter : public ofAbstractParameter {
public:
    using Listener = std::function<void(ParameterType&)>;

    ofParameter() : obj_(std::make_shared<Value>()) {}

    // Label, value (listeners notified), then the range.
    ofParameter& set(const std::string& name, const ParameterType& value,
                     const ParameterType& min, const ParameterType& max) {
        obj_->name = name;
        set(value);
        obj_->min = min;
        obj_->max = max;
        return *this;
    }
    // Label and value (listeners notified).
    ofParameter& set(const std::string& name, const ParameterType& value) {
        obj_->name = name;
        set(value);
        return *this;
    }
    // Assigns and notifies.
    ofParameter& set(const ParameterType& value) {
        obj_->value = value;
        notify();
        return *this;
    }
    ofParameter& operator=(const ParameterType& value) { return set(value); }

    const ParameterType& get() const { return obj_->value; }
    operator const ParameterType&() const { return obj_->value; }
    const ParameterType* operator->() const { return &obj_->value; }

    const ParameterType& getMin() const { return obj_->min; }
    const ParameterType& getMax() const { return obj_->max; }
    void setMin(const ParameterType& min) { obj_->min = min; }
    void setMax(const ParameterType& max) { obj_->max = max; }

    std::string getName() const override { return obj_->name; }
    void setName(const std::string& name) override { obj_->name = name; }

    // Returns an id for removeListener.
    int addListener(Listener listener) {
        const int id = obj_->nextListenerId++;
        obj_->listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void removeListener(int id) {
        auto& list = obj_->listeners;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->first == id) {
                list.erase(it);
                return;
            }
        }
    }
    std::size_t getNumListeners() const { return obj_->listeners.size(); }

    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameter>(*this);
    }
    bool isSameAs(const ofAbstractParameter& other) const override {
        auto* typed = dynamic_cast<const ofParameter*>(&other);
        return typed != nullptr && typed->obj_ == obj_;
    }

private:
    struct Value {
        std::string name;
        ParameterType value{};
        ParameterType min{};
        ParameterType max{};
        std::vector<std::pair<int, Listener>> listeners;
        int nextListenerId = 0;
    };

    void notify() {
        // A listener may add or remove listeners: walk a snapshot.
        auto snapshot = obj_->listeners;
        for (auto& entry : snapshot) {
            entry.second(obj_->value);
        }
    }

    std::shared_ptr<Value> obj_;
};

class ofParameterGroup : public ofAbstractParameter {
public:
    ofParameterGroup() : obj_(std::make_shared<Value>()) {}

    std::string getName() const override { return obj_->name; }
    void setName(const std::string& name) override { obj_->name = name; }
    // "group" when the name is empty.
    std::string getEscapedName() const override;

    // Appends a handle that shares the parameter's (or group's) value.
    void add(ofAbstractParameter& parameter) { obj_->children.push_back(parameter.newReference()); }
    void clear() { obj_->children.clear(); }

    std::size_t size() const { return obj_->children.size(); }
    ofAbstractParameter& get(std::size_t index) const { return *obj_->children.at(index); }
    // The first child with this (unescaped) name, or nullptr.
    ofAbstractParameter* find(const std::string& name) const;

    template <typename T> ofParameter<T>* getAs(std::size_t index) const {
        return dynamic_cast<ofParameter<T>*>(obj_->children.at(index).get());
    }
    ofParameterGroup* getGroupAt(std::size_t index) const {
        return dynamic_cast<ofParameterGroup*>(obj_->children.at(index).get());
    }

    auto begin() const { return obj_->children.begin(); }
    auto end() const { return obj_->children.end(); }

    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameterGroup>(*this);
    }
    bool isSameAs(const ofAbstractParameter& other) const override {
        auto* group = dynamic_cast<const ofParameterGroup*>(&other);
        return group != nullptr && group->obj_ == obj_;
    }

private:
    struct Value {
        std::string name;
        std::vector<std::shared_ptr<ofAbstractParameter>> children;
    };
    std::shared_ptr<Value> obj_;
};
