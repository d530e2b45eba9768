#include "screens/CCPagingScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "screens/CCPagingScrollViewListener.h"
#include "engine/scene/Layer.h"

CCPagingScrollView* CCPagingScrollView::create() {
    auto* view = new CCPagingScrollView();
    view->setViewSize(engine::Size(200, 200));
    view->setContainer(engine::Layer::create());
    view->autorelease();
    return view;
}

float CCPagingScrollView::viewHeight() const { return getBoundingBox().size.height; }

engine::Vec2 CCPagingScrollView::offsetForPage(int page) const {
    return engine::Vec2(getContentOffset().x, static_cast<float>(page - pageSlots) * pageSize + viewHeight());
}

int CCPagingScrollView::pageFromPosition(const engine::Vec2& point) const {
    int size = static_cast<int>(std::trunc(pageSize));
    if (size == 0 || pageCount <= 0) return 0;  // not configured yet
    float d = point.y - viewHeight();
    int n = std::abs(static_cast<int>(std::trunc(d / pageSize)));
    // The remainder keeps the sign of the dividend; exactly half a page rounds
    // towards the later page.
    int r = std::abs(static_cast<int>(std::trunc(d)) % size);
    if (r > std::abs(static_cast<int>(std::trunc(pageSize / 2)))) ++n;
    n = std::min(n, pageSlots);
    n = std::max(n, pageSlots - pageCount + 1);
    return pageSlots - n;
}

void CCPagingScrollView::gotoPage(int page) {
    currentPage = page;
    relocateToPoint(true, offsetForPage(page));
    // A drag can end exactly on the page's resting place, where nothing moves;
    // the arrows follow the page all the same.
    updateNav();
    if (listener) listener->pageSelected(page);
}

void CCPagingScrollView::reveal(engine::Node* descendant) {
    if (!descendant || !container_ || pageCount <= 0 || pageSize <= 0) return;
    // Where the node's centre sits in the container, and the page that rests
    // with it nearest the middle of the view.
    const engine::Size& size = descendant->getContentSize();
    const engine::Vec2 world = descendant->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    const float y = convertToNodeSpace(world).y - getContentOffset().y;
    int best = currentPage;
    float bestDistance = std::numeric_limits<float>::max();
    for (int page = 0; page < pageCount; ++page) {
        const float distance = std::abs(y + offsetForPage(page).y - viewHeight() / 2);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = page;
        }
    }
    if (best != currentPage) gotoPage(best);
}

void CCPagingScrollView::showPage(int page) {
    currentPage = page;
    setContentOffset(offsetForPage(page));
    updateNav();
}

void CCPagingScrollView::selectNext() { gotoPage(std::min(currentPage + 1, pageCount - 1)); }

void CCPagingScrollView::selectPrev() { gotoPage(std::max(currentPage - 1, 0)); }

void CCPagingScrollView::relocateToPoint(bool animated, const engine::Vec2& point) {
    engine::Vec2 now = getContentOffset();
    if (now.x == point.x && now.y == point.y) return;
    setContentOffset(point, animated);
    updateNav();
}

void CCPagingScrollView::relocateContainer(bool animated) {
    engine::Vec2 now = getContentOffset();
    engine::Vec2 clamped = clampOffset(now);
    if (direction_ == Direction::Horizontal) clamped.y = now.y;
    if (direction_ == Direction::Vertical) clamped.x = now.x;
    if (clamped.x == now.x && clamped.y == now.y) return;
    setContentOffset(clamped, animated);
    updateNav();
}

void CCPagingScrollView::updateNav() {
    if (prevButton) prevButton->setVisible(currentPage != 0);
    if (nextButton) nextButton->setVisible(currentPage != pageCount - 1);
}

void CCPagingScrollView::onTouchEnded(engine::Touch* touch) {
    if (!isVisibleInTree()) return;
    finishTouch(touch);
}

void CCPagingScrollView::onTouchCancelled(engine::Touch* touch) {
    // The system took the finger away (the window lost the focus): a drag still
    // has to come to rest on a page, not wherever it was left.
    if (!isVisibleInTree()) {
        engine::ScrollView::onTouchCancelled(touch);
        return;
    }
    finishTouch(touch);
}

void CCPagingScrollView::finishTouch(engine::Touch* touch) {
    if (isTracking(touch)) {
        engine::Vec2 at = getContainer()->getPosition();
        int page = pageFromPosition(at);
        if (touches_.size() == 1 && touchMoved_) {
            // A drag settles on the nearest page; it never coasts.
            currentPage = page;
            gotoPage(page);
        } else if (touches_.size() == 1) {
            // A finger that only touched still stopped a settle where it was; the
            // settle goes on (the nearest page is the one it was heading for).
            engine::Vec2 rest = offsetForPage(page);
            if (at.x != rest.x || at.y != rest.y) {
                if (page != currentPage) gotoPage(page);
                else relocateToPoint(true, rest);
            }
        }
        untrackTouch(touch);
    }
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}
