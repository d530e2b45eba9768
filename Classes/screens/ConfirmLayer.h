#pragma once
#include <functional>
#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/FocusScope.h"

namespace engine {
class MenuItem;
}

// A question before something that cannot be taken back (leaving the game,
// leaving the leaderboard, opening the web browser): a modal overlay built in
// code over whatever screen asks, with the question and two buttons. The focus
// starts on the safe answer; Esc or the pad's B is the safe answer too. It
// removes itself after either answer, then runs that answer's action.
class ConfirmLayer : public engine::Layer, public engine::FocusScope {
public:
    using Action = std::function<void()>;

    // Added to `parent` over everything; null when there is no parent.
    static ConfirmLayer* ask(engine::Node* parent, const std::string& question, const std::string& yes,
                             const std::string& no, Action onYes, Action onNo = {});

    // The overlay showing over `parent`, or null.
    static ConfirmLayer* showingOver(engine::Node* parent);

    void confirm();
    void cancel();
    const std::string& getQuestion() const { return question_; }

    std::string firstFocus() const override { return kCancelHandler; }
    void onEnter() override;
    void onExit() override;

    static constexpr const char* kName = "confirmLayer";
    static constexpr const char* kConfirmHandler = "clickedConfirm";
    static constexpr const char* kCancelHandler = "clickedCancel";

private:
    ConfirmLayer() = default;
    void build(const std::string& yes, const std::string& no);
    void answer(bool yes);

    std::string question_;
    Action onYes_;
    Action onNo_;
    bool answered_ = false;
};
