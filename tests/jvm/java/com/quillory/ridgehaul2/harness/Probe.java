package com.quillory.ridgehaul2.harness;

// Test-only natives (the probe library) that drive the game library's bridges
// and read its state back.
public final class Probe {
    private Probe() {}

    // Writable directory with an empty settings store; starts capturing the game's log.
    public static native void setUp(String dataDir);
    // One frame of the game, on the calling thread (the game's thread).
    public static native void frame();
    // One turn of the game's loop as a phone host runs it (Director::mainLoop): a
    // frame while the game is in the foreground, none in the background.
    public static native void loopTurn();
    // Going to the background stops the frames; coming back starts them.
    public static native void background(boolean on);
    public static native int frames();
    // Registers (or clears) recording stand-ins for every screen that listens to host answers.
    public static native void registerListeners(boolean on);
    // Runs one bridge operation with its arguments; returns its text result, if any.
    public static native String trigger(String operation, String[] args);
    // The same from a native thread the virtual machine has never seen.
    public static native String triggerOnNewThread(String operation, String[] args);
    // The game's log lines and the listeners' events since the last call.
    public static native String[] takeLog();
    public static native String[] takeEvents();
    public static native void destroyFacebook();

    public static native int getInt(String key, int fallback);
    public static native boolean getBool(String key, boolean fallback);
    public static native String getString(String key, String fallback);
    public static native void setInt(String key, int value);
    public static native void setBool(String key, boolean value);
    public static native void setString(String key, String value);
    // Reads the settings file afresh, as the next launch would.
    public static native int storedInt(String key, int fallback);
    public static native boolean storedBool(String key, boolean fallback);
}
