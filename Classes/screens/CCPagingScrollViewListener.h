#pragma once

// Told which page a CCPagingScrollView has selected, after every settle or step.
class CCPagingScrollViewListener {
public:
    virtual ~CCPagingScrollViewListener() = default;
    virtual void pageSelected(int page) = 0;
};
