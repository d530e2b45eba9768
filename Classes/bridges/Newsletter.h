#pragma once
#include <string>

class NewsletterListener;

// Newsletter subscription through the host.
class Newsletter {
public:
    static Newsletter* sharedInstance();
    virtual ~Newsletter() = default;

    void setListener(NewsletterListener* listener) { listener_ = listener; }
    NewsletterListener* getListener() const { return listener_; }

    // The answer comes later through newsletterEmailSuccess / newsletterEmailError.
    void subscribeEmail(const std::string& email);

private:
    Newsletter() = default;

    NewsletterListener* listener_ = nullptr;
};
