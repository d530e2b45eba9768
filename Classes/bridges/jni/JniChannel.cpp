#include "JniChannel.h"

#include <vector>

#include "JniHelper.h"
#include "JniStrings.h"
#include "engine/core/Log.h"

namespace {

class JniHostCall : public HostCall {
public:
    JniHostCall(const HostMethod& method, const JniMethodInfo& info) : method_(method), info_(info) {}
    // The lookup left this object owning the local class reference; without the delete it would
    // stay until control returns to Java or the thread detaches.
    ~JniHostCall() override { info_.env->DeleteLocalRef(info_.classID); }

    // Gives nullopt for refused arguments, a failed conversion, a Java exception, a null text and
    // also for a void method that ran well, so the answer alone does not tell these apart.
    std::optional<std::string> invoke(const std::vector<HostArg>& args) override {
        // Varargs of the wrong kind would be undefined behaviour inside the
        // virtual machine, so a mismatch never reaches it.
        if (!method_.accepts(args)) {
            engine::log("JNI: arguments do not match %s", method_.describe().c_str());
            return std::nullopt;
        }
        JNIEnv* env = info_.env;
        // jvalue is an untagged union whose member is picked by the method's signature, so each
        // case below must fill the member that fits its kind.
        std::vector<jvalue> values(args.size());
        std::vector<jobject> locals;
        auto dropLocals = [&] {
            // The host must not keep the references, so they go at once.
            for (jobject local : locals)
                if (local) env->DeleteLocalRef(local);
        };
        for (std::size_t i = 0; i < args.size(); ++i) {
            const HostArg& arg = args[i];
            switch (arg.kind()) {
            case HostArg::Kind::Text: {
                jstring text = JniStrings::newString(env, arg.textValue());
                if (!text) {
                    // Out of memory in the virtual machine (cleared); a null would
                    // reach the host as a different call.
                    engine::log("JNI: cannot make argument %d of %s", static_cast<int>(i + 1),
                                method_.describe().c_str());
                    dropLocals();
                    return std::nullopt;
                }
                values[i].l = text;
                locals.push_back(text);
                break;
            }
            case HostArg::Kind::NullText: values[i].l = nullptr; break;
            case HostArg::Kind::Integer: values[i].i = static_cast<jint>(arg.integerValue()); break;
            case HostArg::Kind::Boolean: values[i].z = arg.booleanValue() ? JNI_TRUE : JNI_FALSE; break;
            }
        }

        std::optional<std::string> answer;
        std::string returnType = method_.returnType();
        std::string context = method_.describe();
        if (returnType == "V") {
            env->CallStaticVoidMethodA(info_.classID, info_.methodID, values.data());
            JniHelper::clearException(env, context.c_str());
        } else if (method_.returnsText()) {
            auto text = static_cast<jstring>(env->CallStaticObjectMethodA(info_.classID, info_.methodID, values.data()));
            // The exception has to be cleared before toUtf8, whose string calls must not run while
            // one is pending.
            if (!JniHelper::clearException(env, context.c_str())) answer = JniStrings::toUtf8(env, text);
            if (text) env->DeleteLocalRef(text);
        } else {
            engine::log("JNI: unsupported return type of %s", context.c_str());
        }
        dropLocals();
        return answer;
    }

private:
    HostMethod method_;
    JniMethodInfo info_;
};

} // namespace

JniChannel& JniChannel::shared() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static JniChannel& channel = *new JniChannel();
    return channel;
}

std::unique_ptr<HostCall> JniChannel::resolve(const HostMethod& method) {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, method.classPath, method.name, method.signature)) return nullptr;
    return std::make_unique<JniHostCall>(method, info);
}
