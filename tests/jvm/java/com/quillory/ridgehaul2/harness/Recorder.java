package com.quillory.ridgehaul2.harness;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;

// What the host classes received from the game, and the answers the harness
// scripted for them. A host answers later, never inside the call, so answers
// are queued and delivered when the harness says so.
public final class Recorder {
    private Recorder() {}

    public static final class Call {
        public final String hostClass;
        public final String method;
        public final List<String> args;
        public final String thread;

        Call(String hostClass, String method, List<String> args, String thread) {
            this.hostClass = hostClass;
            this.method = method;
            this.args = args;
            this.thread = thread;
        }

        @Override
        public String toString() {
            return hostClass + "." + method + args;
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static final Map<String, Consumer<Object[]>> answerers = new HashMap<>();
    private static final List<Runnable> pending = new ArrayList<>();
    private static boolean throwOnNextCall = false;

    // What OpenudidXBridge.Bridge returns (null: the host has no identifier).
    public static volatile String deviceId = "java-device-7";

    public static synchronized void record(String hostClass, String method, Object... args) {
        List<String> described = new ArrayList<>();
        for (Object arg : args) described.add(describe(arg));
        calls.add(new Call(hostClass, method, described, Thread.currentThread().getName()));
        if (throwOnNextCall) {
            throwOnNextCall = false;
            throw new IllegalStateException("host service failed");
        }
        Consumer<Object[]> answerer = answerers.get(hostClass + "." + method);
        if (answerer != null) pending.add(() -> answerer.accept(args));
    }

    static String describe(Object arg) {
        if (arg == null) return "String:null";
        if (arg instanceof String) return "String:" + arg;
        if (arg instanceof Integer) return "int:" + arg;
        if (arg instanceof Boolean) return "boolean:" + arg;
        return "?:" + arg;
    }

    public static synchronized List<Call> takeCalls() {
        List<Call> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }

    public static synchronized void answer(String hostClassAndMethod, Consumer<Object[]> answerer) {
        answerers.put(hostClassAndMethod, answerer);
    }

    public static synchronized void throwOnNextCall() { throwOnNextCall = true; }

    // Delivers the queued answers on the calling thread, oldest first.
    public static void deliverAnswers() {
        List<Runnable> due;
        synchronized (Recorder.class) {
            due = new ArrayList<>(pending);
            pending.clear();
        }
        for (Runnable answer : due) answer.run();
    }
}
