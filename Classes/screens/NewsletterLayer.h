#pragma once
#include <string>

#include "bridges/NewsletterListener.h"
#include "shell/ScreenLayer.h"
#include "engine/ui/EditBox.h"

namespace engine {
class LabelTTF;
}

// The newsletter page: the player subscribes with an e-mail address, which
// opens the fifth location for good and goes straight to its pre-play screen.
class NewsletterLayer : public ScreenLayer, public engine::EditBoxDelegate, public NewsletterListener {
public:
    std::string firstFocus() const override { return "clickedClose"; }
    // The focusable button over the e-mail field (member and handler name).
    static constexpr const char* kEmailField = "emailField";
    static constexpr const char* kFile = "NewsletterLayer.ccbi";
    static constexpr int kEmailMaxLength = 50;
    static constexpr int kNewsletterLocation = 5;
    static constexpr const char* kEmptyAddressMessage = "Please enter your email address";

    static NewsletterLayer* createLayer(engine::Ref* owner = nullptr);
    ~NewsletterLayer() override;

    // "MapLayer" from the map; where Close leads.
    void setOrigin(const std::string& origin) { this->origin = origin; }
    const std::string& getOrigin() const { return origin; }

    void clickedEmail(engine::Ref* sender = nullptr);
    void clickedClose(engine::Ref* sender = nullptr);

    void emailSuccess(const std::string& message) override;
    void emailError(const std::string& message) override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;
    void onExit() override;

    engine::EditBox* getEmailBox() const { return emailBox; }
    engine::LabelTTF* getErrorLabel() const { return errorLabel; }

protected:
    friend class ScreenLayerLoader<NewsletterLayer>;
    NewsletterLayer() = default;
    // Called from both onExit and the destructor. A second call does no harm, because it clears
    // the slot only while this page is in it.
    void forgetRegistration();

    std::string origin;
    // Bound from the designer file; it is the parent of emailBox.
    engine::Node* emailNode = nullptr;
    // Null until the first onEnter, so callers of getEmailBox must allow for that before the page
    // is shown.
    engine::EditBox* emailBox = nullptr;
    engine::LabelTTF* errorLabel = nullptr;
};
