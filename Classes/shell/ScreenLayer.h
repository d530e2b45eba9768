#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/designer/DesignerBinding.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/LoaderRegistry.h"
#include "engine/designer/NodeLoader.h"
#include "engine/designer/TimelineManager.h"
#include "engine/scene/Layer.h"
#include "engine/ui/FocusScope.h"

// What every screen and overlay shares: it is built from its designer file by
// its static createLayer (through createFromFile below), keeps the file's
// timeline manager and listens to it, and drops the reference createLayer gave
// it when it leaves the stage. Screens override the binding callbacks they need.
class ScreenLayer : public engine::Layer,
                    public engine::SelectorBinder,
                    public engine::NodeLoadedListener,
                    public engine::MemberBinder,
                    public engine::TimelineDelegate,
                    public engine::FocusScope {
public:
    // Menus and scroll views inside an overlay once its entering timeline is done.
    static constexpr int kRaisedPriority = -130;

    using LoaderEntry = std::pair<const char*, engine::NodeLoader*>;

    // createLayer's steps: a fresh registry with `loaders`, the file read with
    // `owner`, the root checked to be a T, its timeline manager handed to
    // setAnimationManager, and the root retained once for the caller. Null (with
    // a log line) when the file is bad or its root is of another class.
    template <class T>
    static T* createFromFile(const std::string& file, engine::Ref* owner, std::initializer_list<LoaderEntry> loaders) {
        engine::LoaderRegistry* registry = engine::LoaderRegistry::create();
        for (const auto& [name, loader] : loaders) registry->registerLoader(name, loader);
        engine::DesignerReader* reader = engine::DesignerReader::create(registry);
        engine::Node* root = reader->readNodeGraphFromFile(file, owner);
        T* screen = dynamic_cast<T*>(root);
        if (!screen) {
            if (root) engine::log("createLayer: the root of %s is not the screen's class", file.c_str());
            return nullptr;
        }
        screen->setAnimationManager(reader->getAnimationManager());
        screen->retain();
        screen->holdsCreationReference_ = true;
        return screen;
    }

    // Keeps the manager (not owned: the root node owns it) and listens to it.
    void setAnimationManager(engine::TimelineManager* manager);
    engine::TimelineManager* getAnimationManager() const { return animationManager; }

    // Raises nested menus (or else scroll views) to -130: depth first, parent
    // before children, stopping at the first null entry.
    static void addTouches(const std::vector<engine::Node*>& children);
    // Takes every menu of the tree out of touch dispatch, walking the same way.
    static void removeTouches(const std::vector<engine::Node*>& children);

    // Entering the stage: a screen with a way back of its own (wayBack) takes the
    // "back" key (Esc, the pad's B) while it is up; the one entered last has it,
    // so an overlay takes it from the screen below and gives it back on leaving.
    void onEnter() override;
    // Leaving the stage: stop listening, forget the manager, release the
    // reference createLayer took.
    void onExit() override;

    // Defaults: no handlers, no members, nothing to do.
    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    // No named way on: the keyboard's focus starts on the top-left button.
    std::string firstFocus() const override { return {}; }
    // Whether "back" is this screen's to answer, and the answer. By default the
    // host presses the screen's close or back button itself.
    virtual bool hasWayBack() const { return false; }
    virtual void wayBack() {}
    // Coming back from a page this screen opened (the leaderboard, the
    // newsletter, the pre-play screen): the button, by member or handler name,
    // that opened it, where the focus starts instead of the way on.
    void setReturnFocus(std::string name) { returnFocus_ = std::move(name); }
    const std::string& getReturnFocus() const { return returnFocus_; }

protected:
    ScreenLayer() = default;
    engine::TimelineManager* animationManager = nullptr;

private:
    bool holdsCreationReference_ = false;
    std::string returnFocus_;
};

// A loader for a screen class T (derived from ScreenLayer), based on the engine's layer loader.
// A screen whose constructor is not public befriends ScreenLayerLoader<T>.
template <class T>
class ScreenLayerLoader : public engine::LayerLoader {
public:
    static ScreenLayerLoader* loader() {
        auto* made = new ScreenLayerLoader();
        made->autorelease();
        return made;
    }
    engine::Node* createNode(engine::Node*, engine::DesignerReader&) override {
        T* screen = new T();
        screen->autorelease();
        return screen;
    }
    bool acceptsNode(engine::Node* node) const override { return dynamic_cast<T*>(node) != nullptr; }
};
