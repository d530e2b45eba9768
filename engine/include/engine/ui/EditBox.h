#pragma once
#include <string>

#include "engine/input/TouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {

class EditBox;
class LabelTTF;
class LayerColor;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox*) {}
};

// A single-line text field: a nine-slice background, the text (or the
// placeholder, a hint, while empty) in the shipped font inside an inner margin,
// a blinking caret after the last character while the field has the focus, an
// optional maximum length in characters. Touching it gives it the keyboard focus; the host feeds typed
// text to the focused box through the static insertText / deleteBackward /
// returnKey entry points.
class EditBox : public Node, public TargetedTouchDelegate {
public:
    enum class ReturnType { Default, Done, Send, Search, Go };
    enum class InputMode { Any, EmailAddress, Numeric, SingleLine };

    static EditBox* create(const Size& size, Scale9Sprite* background = nullptr);
    ~EditBox() override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& fontName, float fontSize);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    const Color3B& getFontColor() const { return fontColor_; }
    // 0 or less: no limit. A shorter limit cuts the current text.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    void setBackground(Scale9Sprite* background);
    Scale9Sprite* getBackground() const { return background_; }
    void setContentSize(const Size& size) override;
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    LabelTTF* getTextLabel() const { return label_; }
    LabelTTF* getPlaceholderLabel() const { return placeholderLabel_; }
    const std::string& getFontName() const { return fontName_; }
    const std::string& getPlaceholderFontName() const { return placeholderFontName_; }
    // The caret: shown (blinking) only while focused, at the insertion point.
    Node* getCaret() const;
    // Left and right margin between the frame and the text, in points.
    static constexpr float kTextInset = 10;
    // Seconds the caret stays on, then off.
    static constexpr float kCaretBlink = 0.5f;

    // Keyboard focus. Taking it selects a text already there, so what is typed
    // replaces it (a pre-filled name is typed over, not added to); the first
    // key or a delete ends the selection.
    void attachWithIME();
    bool isAllSelected() const { return allSelected_; }
    void detachWithIME();
    bool isFocused() const { return focused_ == this; }
    static EditBox* getFocused() { return focused_; }
    // Host input for the focused box; false when no box has the focus.
    static bool insertText(const std::string& text);
    static bool deleteBackward();
    static bool returnKey();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;

protected:
    EditBox();
    void refreshLabels();
    void placeCaret();
    void startCaret();
    void stopCaret();
    void select(bool all);
    TargetedTouchDelegate* delegateKey() { return this; }

    static EditBox* focused_;
    std::string text_;
    std::string placeholder_;
    std::string fontName_;
    float fontSize_ = 14;
    std::string placeholderFontName_;
    float placeholderFontSize_ = 14;
    Color3B fontColor_{255, 255, 255};
    Color3B placeholderColor_{160, 160, 160};
    int maxLength_ = 0;
    ReturnType returnType_ = ReturnType::Default;
    InputMode inputMode_ = InputMode::SingleLine;
    EditBoxDelegate* delegate_ = nullptr;
    Scale9Sprite* background_ = nullptr;
    LabelTTF* label_ = nullptr;
    LabelTTF* placeholderLabel_ = nullptr;
    LayerColor* caret_ = nullptr;
    LayerColor* selection_ = nullptr;
    bool allSelected_ = false;
    int touchPriority_;
};

} // namespace engine
