/*
 * Builds a pop-up notice from a designer file and sees it off the stage again. createNotice reads
 * the file, attaches the animation manager and swaps in the picture; the timelines then drive the
 * rest. Touches are enabled when "Enter" completes, and the notice removes itself when "Exit"
 * completes, whether the close button or the file started it. Picture and text line are found by
 * child tags, so the file's tag layout must match the lookups here.
 */
#include "screens/NoticeLayer.h"

#include "screens/NoticeLayerLoader.h"
#include "shell/LabelFit.h"
#include "shell/OverlayLayerLoader.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"

NoticeLayer* NoticeLayer::createNotice(const std::string& file, engine::Ref* owner, const std::string& frame) {
    engine::LoaderRegistry* registry = engine::LoaderRegistry::create();
    registry->registerLoader("NoticeLayer", NoticeLayerLoader::loader());
    registry->registerLoader("OverlayLayer", OverlayLayerLoader::loader());
    engine::DesignerReader* reader = engine::DesignerReader::create(registry);
    engine::Node* root = reader->readNodeGraphFromFile(file, owner);
    // One cast covers two failures: a file that gave no root and a root of some other class both
    // end as null.
    auto* notice = dynamic_cast<NoticeLayer*>(root);
    if (!notice) {
        engine::log("NoticeLayer: %s did not give a notice", file.c_str());
        return nullptr;
    }
    // clickedClose does nothing without a manager, so this has to be set before the notice is
    // handed out.
    notice->setAnimationManager(reader->getAnimationManager());
    // A missing picture or frame is only logged; the caller still gets a working notice.
    if (auto* picture = dynamic_cast<engine::Sprite*>(notice->getPicture())) {
        if (!picture->setSpriteFrame(frame)) engine::log("NoticeLayer: no frame %s for %s", frame.c_str(), file.c_str());
    } else {
        engine::log("NoticeLayer: %s has no picture sprite", file.c_str());
    }
    return notice;
}

engine::Node* NoticeLayer::getPicture() const {
    // The path is fixed: root, child 1 (the panel), then child 1 for the picture or child 2 for
    // the line. A missing panel gives null instead of a crash.
    engine::Node* panel = getChildByTag(1);
    return panel ? panel->getChildByTag(1) : nullptr;
}

engine::Node* NoticeLayer::getLine() const {
    engine::Node* panel = getChildByTag(1);
    return panel ? panel->getChildByTag(2) : nullptr;
}

void NoticeLayer::setLine(const std::string& text) {
    auto* line = dynamic_cast<engine::LabelBMFont*>(getLine());
    if (!line) {
        engine::log("NoticeLayer: no line to show \"%s\"", text.c_str());
        return;
    }
    const float scale = line->getScaleX();
    line->setString(text);
    const engine::Node* panel = getChildByTag(1);
    // The line may use the panel's width less 24: a panel 300 wide leaves 276.
    LabelFit::fitWidth(line, scale, panel ? panel->getContentSize().width - 24 : 0);
}

void NoticeLayer::clickedClose(engine::Ref*) {
    // The flag makes further clicks harmless, since running "Exit" again would restart the
    // animation.
    if (closing_ || !animationManager) return;
    closing_ = true;
    animationManager->run("Exit");
}

engine::MenuHandler NoticeLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedClose", clickedClose);
    return {};
}

void NoticeLayer::timelineCompleted(const std::string& name) {
    // The close button answers above the backdrop once the notice has popped in.
    if (name == "Enter") addTouches(getChildren());
    if (name != "Exit") return;
    closing_ = true;
    // Already off the stage, so there is nothing to remove.
    if (!getParent()) return;
    // The manager calling us belongs to this node: keep it alive to the end of the frame.
    retain();
    autorelease();
    removeFromParent();
}
