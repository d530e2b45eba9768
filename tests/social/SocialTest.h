#pragma once
#include <string>
#include <vector>

#include "bridges/FacebookX.h"
#include "MenuTest.h"
#include "bridges/Newsletter.h"
#include "RecordingHostChannel.h"
#include "bridges/Scoreoid.h"
#include "engine/ui/LabelTTF.h"

// The menu fixture with a recording host: every call the screens make to the
// host is written down, and the tests answer through the host's callbacks.
class SocialTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        host = std::make_unique<RecordingHostChannel>();
        Scoreoid::sharedInstance()->setClock([] { return kNow; });
    }
    void TearDown() override {
        engine::Director::shared().reset();
        host.reset();
        Scoreoid::sharedInstance()->setClock(nullptr);
        Scoreoid::sharedInstance()->setListener(nullptr);
        Newsletter::sharedInstance()->setListener(nullptr);
        FacebookX::destroyInstance();
        MenuTest::TearDown();
    }

    // The calls that reached `method` of the host, as "arg|arg|...".
    std::vector<std::string> callsTo(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& call : host->calls()) {
            if (call.method != method && !(call.method == "Bridge" && !call.args.empty() &&
                                           call.args[0] == "String:" + method))
                continue;
            std::string joined;
            for (const std::string& arg : call.args) joined += (joined.empty() ? "" : "|") + arg;
            out.push_back(joined);
        }
        return out;
    }

    static std::string ttfText(engine::Node* label) {
        auto* l = dynamic_cast<engine::LabelTTF*>(label);
        return l ? l->getString() : "<no label>";
    }
    // The text of a bitmap-font or system-font label.
    static std::string anyText(engine::Node* label) {
        if (dynamic_cast<engine::LabelTTF*>(label)) return ttfText(label);
        return text(label);
    }

    std::unique_ptr<RecordingHostChannel> host;
};
