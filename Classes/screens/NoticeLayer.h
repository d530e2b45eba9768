#pragma once
#include <string>

#include "shell/ScreenLayer.h"

// A notice laid over the results screen ("NewLocation.ccbi", "NewTruck.ccbi"):
// it pops in by its own "Enter" timeline, stays a while and leaves by "Exit",
// which the file chains after "Enter" or its close button starts early. When
// "Exit" completes the notice removes itself; the screen below never closes it.
class NoticeLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return "clickedClose"; }
    // Reads `file` with `owner` as the file's owner and sets the picture (the
    // child with tag 1 of the root's child with tag 1) to `frame`. Autoreleased;
    // null when the file cannot be read.
    static NoticeLayer* createNotice(const std::string& file, engine::Ref* owner, const std::string& frame);

    // The picture the notice shows, or null when the file has none.
    engine::Node* getPicture() const;

    void clickedClose(engine::Ref* sender);

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void timelineCompleted(const std::string& name) override;

protected:
    friend class ScreenLayerLoader<NoticeLayer>;
    NoticeLayer() = default;

private:
    bool closing_ = false;
};
