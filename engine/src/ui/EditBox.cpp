/*
 * Draws an editable text field from an optional background, a text label, a hint label, a caret
 * and a highlight bar, and routes typing to whichever field holds the focus. A touch that ends
 * inside a field focuses it; insertText, deleteBackward and returnKey then act on the shared
 * focused_ pointer, not on a particular object. Typed changes go through setText, which applies
 * the limits, refreshes the labels and tells the delegate. attachWithIME and detachWithIME begin
 * and end a focus, and with it the caret, the selection and the delegate's begin and end calls.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Utf8.h"

namespace engine {

// One field at a time, or null when nobody is typing. The pointer holds no reference, so onExit
// and the destructor both clear it.
EditBox* EditBox::focused_ = nullptr;

namespace {
TouchDispatcher& dispatcher() { return Director::shared().getTouchDispatcher(); }
constexpr const char* kCaretBlinkKey = "caretBlink";
} // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    auto* box = new EditBox();
    box->setBackground(background);
    box->setContentSize(size);
    box->autorelease();
    return box;
}

EditBox::EditBox()
    : fontName_(LabelTTF::kDefaultFont), placeholderFontName_(LabelTTF::kDefaultFont),
      touchPriority_(TouchDispatcher::kMenuPriority) {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    label_ = LabelTTF::create("", fontName_, fontSize_);
    placeholderLabel_ = LabelTTF::create("", placeholderFontName_, placeholderFontSize_);
    // Anchored at the middle of the left edge, so text grows rightwards from the inset and stays
    // centred in height.
    for (LabelTTF* label : {label_, placeholderLabel_}) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        addChild(label, 1);
    }
    caret_ = LayerColor::create(Color4B{fontColor_.r, fontColor_.g, fontColor_.b, 255}, 2, fontSize_);
    caret_->setVisible(false);
    addChild(caret_, 2);
    selection_ = LayerColor::create(Color4B{150, 196, 255, 255}, 1, 1);
    selection_->setVisible(false);
    // Layers from back to front: background at -1, highlight at 0, labels at 1, caret at 2.
    addChild(selection_, 0);
    refreshLabels();
}

Node* EditBox::getCaret() const { return caret_; }

EditBox::~EditBox() {
    if (focused_ == this) focused_ = nullptr;
    dispatcher().removeDelegate(delegateKey());
}

// Null takes the frame away and leaves the field bare.
void EditBox::setBackground(Scale9Sprite* background) {
    if (background_) removeChild(background_, true);
    background_ = background;
    if (background_) {
        background_->setAnchorPoint(Vec2(0, 0));
        background_->setPosition(0, 0);
        background_->setContentSize(contentSize_);
        addChild(background_, -1);
    }
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_) background_->setContentSize(size);
    if (label_) {
        label_->setPosition(kTextInset, size.height / 2);
        placeholderLabel_->setPosition(kTextInset, size.height / 2);
        placeCaret();
    }
}

// The caret stops at the right inset when the text is longer than the field. With an inset of 10,
// say, and a field 100 wide, text 120 wide gives x = 130, but the caret stays at 90. The inner max
// keeps that limit from falling left of the inset in a very narrow field.
void EditBox::placeCaret() {
    if (!caret_) return;
    // After the last character (typing and deleting both happen at the end), or
    // at the margin before the hint of an empty field.
    const float x = kTextInset + (text_.empty() ? 0 : label_->getContentSize().width * label_->getScaleX());
    const float height = fontSize_ * 1.15f;
    caret_->setContentSize(Size(2, height));
    caret_->setPosition(std::min(x, std::max(kTextInset, contentSize_.width - kTextInset)), (contentSize_.height - height) / 2);
}

void EditBox::startCaret() {
    if (!caret_) return;
    placeCaret();
    caret_->setVisible(true);
    // Drops a blink that is still running, so a restart begins a full interval with the caret
    // shown.
    unschedule(kCaretBlinkKey);
    schedule([this](float) { caret_->setVisible(!caret_->isVisible()); }, kCaretBlinkKey, kCaretBlink);
}

void EditBox::stopCaret() {
    if (!caret_) return;
    unschedule(kCaretBlinkKey);
    caret_->setVisible(false);
}

// Selection is all or nothing, and an empty text never counts as selected. The flag is what
// insertText and deleteBackward read to decide between replacing and editing at the end.
void EditBox::select(bool all) {
    allSelected_ = all && !text_.empty();
    if (!selection_) return;
    selection_->setVisible(allSelected_);
    if (!allSelected_) return;
    // Behind the text, over the frame: the highlight a desktop field shows.
    const float width = label_->getContentSize().width * label_->getScaleX();
    const float height = fontSize_ * 1.3f;
    // Two points of margin on each side of the text: 50 wide gives a bar of 54 that starts 2 left
    // of the inset.
    selection_->setContentSize(Size(std::min(width + 4, contentSize_.width - kTextInset), height));
    selection_->setPosition(kTextInset - 2, (contentSize_.height - height) / 2);
}

void EditBox::setText(const std::string& text) {
    // A limit of zero or less means no limit. The cut comes before line breaks are dropped, so a
    // break uses up part of the limit: with 3, "a\nbc" becomes "a\nb" and then "ab".
    std::string cut = maxLength_ > 0 ? utf8::truncate(text, static_cast<std::size_t>(maxLength_)) : text;
    if (inputMode_ == InputMode::SingleLine || inputMode_ == InputMode::EmailAddress) {
        std::string single;
        for (char c : cut)
            if (c != '\n' && c != '\r') single += c;
        cut = single;
    }
    // Before the early return, so setting the same text still clears the selection.
    select(false);
    // Unchanged text makes no delegate call, so a delegate that sets the same text again from its
    // callback does not recurse.
    if (cut == text_) return;
    text_ = cut;
    refreshLabels();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabels();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    label_->setFontName(fontName);
    label_->setFontSize(fontSize);
    // The caret's height and its place after the text both depend on the font.
    placeCaret();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    placeholderFontName_ = fontName;
    placeholderFontSize_ = fontSize;
    placeholderLabel_->setFontName(fontName);
    placeholderLabel_->setFontSize(fontSize);
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    label_->setColor(color);
    caret_->setColor(color);
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    placeholderLabel_->setColor(color);
}

void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    // Shorter texts are left alone; a longer one goes back through setText, which cuts it and
    // tells the delegate.
    if (maxLength_ > 0 && utf8::length(text_) > static_cast<std::size_t>(maxLength_)) setText(text_);
}

void EditBox::refreshLabels() {
    label_->setString(text_);
    label_->setColor(fontColor_);
    placeholderLabel_->setString(placeholder_);
    placeholderLabel_->setColor(placeholderColor_);
    label_->setVisible(!text_.empty());
    placeholderLabel_->setVisible(text_.empty());
    // Last, because the caret is placed by the width label_ has with its new string.
    placeCaret();
}

void EditBox::setTouchPriority(int priority) {
    touchPriority_ = priority;
    // When the field is not registered, the stored value is used at the next onEnter.
    if (dispatcher().hasDelegate(delegateKey())) dispatcher().setPriority(priority, delegateKey());
}

void EditBox::attachWithIME() {
    if (focused_ == this) return;
    // The old field ends first, so its delegate hears the end before the new field's delegate
    // hears the begin.
    if (focused_) focused_->detachWithIME();
    focused_ = this;
    startCaret();
    // Existing text starts out selected, so the first character typed replaces it.
    select(true);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::detachWithIME() {
    if (focused_ != this) return;
    // Cleared before the delegate is told, so the callback may focus another field without this
    // one undoing it.
    focused_ = nullptr;
    stopCaret();
    select(false);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

bool EditBox::insertText(const std::string& text) {
    if (!focused_) return false;
    // Only a lone line break acts as the return key; one inside a longer string goes on to
    // setText.
    if (text == "\n" || text == "\r") return returnKey();
    // With "hello" selected, "x" leaves "x"; unselected, it gives "hellox".
    focused_->setText((focused_->allSelected_ ? std::string() : focused_->text_) + text);
    return true;
}

bool EditBox::deleteBackward() {
    if (!focused_) return false;
    // One press empties a selected text. The result is true even if there was nothing to delete,
    // as it only tells whether a field had the focus.
    focused_->setText(focused_->allSelected_ ? std::string() : utf8::dropLast(focused_->text_));
    return true;
}

bool EditBox::returnKey() {
    EditBox* box = focused_;
    if (!box) return false;
    // The delegate may take the field off the stage, and it is still needed for the detach below.
    // If the delegate already ended the focus, that detach does nothing.
    box->retain();
    if (box->delegate_) box->delegate_->editBoxReturn(box);
    box->detachWithIME();
    box->release();
    return true;
}

void EditBox::onEnter() {
    Node::onEnter();
    dispatcher().addTargetedDelegate(delegateKey(), touchPriority_, true);
}

void EditBox::onExit() {
    // While still on the stage, so the delegate gets its end call before the field leaves.
    detachWithIME();
    dispatcher().removeDelegate(delegateKey());
    Node::onExit();
}

bool EditBox::onTouchBegan(Touch* touch) {
    if (!isVisibleInTree()) return false;
    Vec2 local = convertTouchToNodeSpace(touch);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

void EditBox::onTouchEnded(Touch* touch) {
    Vec2 local = convertTouchToNodeSpace(touch);
    // Focus is taken on release, so a finger that slides off the field before lifting does not
    // start typing.
    if (Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local)) attachWithIME();
}

} // namespace engine
