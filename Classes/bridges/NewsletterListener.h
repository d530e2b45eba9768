#pragma once
#include <string>

// Answers of the newsletter subscription.
class NewsletterListener {
public:
    virtual ~NewsletterListener() = default;
    virtual void emailSuccess(const std::string& message) = 0;
    virtual void emailError(const std::string& message) = 0;
};
