#pragma once
#include "engine/ui/ScrollView.h"

class CCPagingScrollViewListener;

// A vertical scroll view over a column of equal pages. A drag follows the
// finger; when it lifts, the view settles on the nearest whole page instead of
// coasting, and tells its listener. Page p rests with the view's top edge
// (pageSlots - p) page heights above the container's bottom edge.
class CCPagingScrollView : public engine::ScrollView {
public:
    static CCPagingScrollView* create();

    int getCurrentPage() const { return currentPage; }
    // Selects `page` (not clamped: callers pass pages in range), moves there in
    // 0.15 s and tells the listener at once, not when the move ends.
    void gotoPage(int page);
    // Puts `page` at rest at once and selects it, with its arrows, without
    // telling the listener: for a host that shows a page it chose itself.
    void showPage(int page);
    void selectNext();
    void selectPrev();
    // The page whose resting place is nearest the container position `point`.
    int pageFromPosition(const engine::Vec2& point) const;
    // The content offset at which `page` rests (x kept from the current offset).
    engine::Vec2 offsetForPage(int page) const;
    void relocateToPoint(bool animated, const engine::Vec2& point);
    // Moves the container back into its allowed range along the view's direction.
    void relocateContainer(bool animated);
    void scrollToTop() { relocateContainer(true); }
    // Hides the previous button on the first page and the next button on the last.
    void updateNav();

    void onTouchEnded(engine::Touch* touch) override;
    // Turns to the page that shows `descendant` (the keyboard's focus came to it).
    void reveal(engine::Node* descendant) override;
    // Settles like a release.
    void onTouchCancelled(engine::Touch* touch) override;

    // Set by the host screen once its file is read; none of them is owned.
    void setPageSlots(int slots) { pageSlots = slots; }
    int getPageSlots() const { return pageSlots; }
    void setPageSize(float size) { pageSize = size; }
    float getPageSize() const { return pageSize; }
    void setPageCount(int count) { pageCount = count; }
    int getPageCount() const { return pageCount; }
    void setPrevButton(engine::Node* button) { prevButton = button; }
    void setNextButton(engine::Node* button) { nextButton = button; }
    engine::Node* getPrevButton() const { return prevButton; }
    engine::Node* getNextButton() const { return nextButton; }
    void setListener(CCPagingScrollViewListener* l) { listener = l; }
    CCPagingScrollViewListener* getListener() const { return listener; }

protected:
    CCPagingScrollView() = default;
    float viewHeight() const;
    // A finger leaves: a drag settles on the nearest page.
    void finishTouch(engine::Touch* touch);

    int pageSlots = 0;
    float pageSize = 0;
    int pageCount = 0;
    engine::Node* prevButton = nullptr;
    engine::Node* nextButton = nullptr;
    CCPagingScrollViewListener* listener = nullptr;
    int currentPage = 0;
};
