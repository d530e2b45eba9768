package com.quillory.ridgehaul2.harness;

import com.quillory.ridgehaul2.Ridgehaul;

import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

// Loads the real game library into this virtual machine and plays the host:
// every outgoing call must arrive at the host class with the declared
// signature and the arguments in order, and every entry point must reach the
// game's listeners and settings.
//
//   java Driver MODE GAME_LIBRARY PROBE_LIBRARY
//
// MODE "full" has every host class; "without-FacebookXBridge" and
// "without-LeaderboardInfo" run against a host that lacks that class;
// "missing-getter" and "throwing-getter" against a host whose row class lacks
// getScore, or has getters that throw.
public final class Driver {
    private static final String PKG = "com/quillory/ridgehaul2/";
    private static final String THREE_STRINGS = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    private static int failures = 0;
    private static int checks = 0;

    public static void main(String[] argv) throws Exception {
        if (argv.length != 3) {
            System.err.println("usage: Driver MODE GAME_LIBRARY PROBE_LIBRARY");
            System.exit(2);
        }
        // The game library first: its JNI_OnLoad keeps the virtual machine and installs the JNI channel.
        System.load(new File(argv[1]).getAbsolutePath());
        System.load(new File(argv[2]).getAbsolutePath());
        Path data = Files.createTempDirectory("ridgehaul-jvm");
        try {
            Probe.setUp(data.toString());
            switch (argv[0]) {
                case "full":
                    outgoingCalls();
                    notificationGate();
                    facebookLogLines();
                    openudid();
                    services();
                    userId();
                    hostFailuresAndThreads();
                    entryPoints();
                    leaderboardLists();
                    answersFromTheHostClasses();
                    answersWithNoListener();
                    answersFromOtherThreads();
                    break;
                case "without-FacebookXBridge":
                    withoutFacebook();
                    break;
                case "without-LeaderboardInfo":
                    withoutLeaderboardInfo();
                    break;
                case "missing-getter":
                    missingGetter();
                    break;
                case "throwing-getter":
                    throwingGetter();
                    break;
                default:
                    System.err.println("unknown mode " + argv[0]);
                    System.exit(2);
            }
        } catch (Throwable t) {
            t.printStackTrace();
            failures++;
        } finally {
            try (Stream<Path> files = Files.walk(data)) {
                files.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        System.out.println(checks + " checks, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    // ---- helpers

    static void check(boolean ok, String what) {
        checks++;
        if (!ok) failures++;
        System.out.println((ok ? "ok   " : "FAIL ") + what);
    }

    static void checkEquals(Object expected, Object actual, String what) {
        boolean ok = expected == null ? actual == null : expected.equals(actual);
        check(ok, what + (ok ? "" : "\n       expected: " + expected + "\n       actual:   " + actual));
    }

    static String[] args(String... values) { return values; }

    static List<String> log() { return Arrays.asList(Probe.takeLog()); }

    static List<String> events() { return Arrays.asList(Probe.takeEvents()); }

    static String callText(Recorder.Call call) { return call.hostClass + "." + call.method + " " + call.args; }

    static List<String> callTexts() {
        List<String> out = new ArrayList<>();
        for (Recorder.Call call : Recorder.takeCalls()) out.add(callText(call));
        return out;
    }

    static void reset() {
        Recorder.takeCalls();
        Probe.takeLog();
        Probe.takeEvents();
    }

    // The JNI descriptor of a host method as this class declares it.
    static String descriptor(Method m) {
        StringBuilder s = new StringBuilder("(");
        for (Class<?> p : m.getParameterTypes()) s.append(descriptor(p));
        return s.append(")").append(descriptor(m.getReturnType())).toString();
    }

    static String descriptor(Class<?> c) {
        if (c == void.class) return "V";
        if (c == int.class) return "I";
        if (c == boolean.class) return "Z";
        if (c.isArray()) return c.getName().replace('.', '/');
        return "L" + c.getName().replace('.', '/') + ";";
    }

    static boolean declares(String classPath, String method, String signature) {
        try {
            Class<?> c = Class.forName(classPath.replace('/', '.'));
            for (Method m : c.getDeclaredMethods())
                if (m.getName().equals(method) && Modifier.isStatic(m.getModifiers()) &&
                    Modifier.isPublic(m.getModifiers()) && descriptor(m).equals(signature))
                    return true;
        } catch (ClassNotFoundException e) {
            return false;
        }
        return false;
    }

    static Object row(int rank, String name, int score, int loaded) throws Exception {
        Class<?> c = Class.forName("com.quillory.ridgehaul2.LeaderboardInfo");
        return c.getConstructor(int.class, String.class, int.class, int.class).newInstance(rank, name, score, loaded);
    }

    static String emptyRows(int count) {
        StringBuilder s = new StringBuilder();
        for (int i = 0; i < count; i++) s.append(" 0::0:0");
        return s.toString();
    }

    // ---- outgoing calls

    static final class Outgoing {
        final String operation;
        final String[] args;
        final String hostClass;
        final String method;
        final String signature;
        final List<String> expected;

        Outgoing(String operation, String[] args, String hostClass, String method, String signature, String... expected) {
            this.operation = operation;
            this.args = args;
            this.hostClass = hostClass;
            this.method = method;
            this.signature = signature;
            this.expected = Arrays.asList(expected);
        }
    }

    static final Outgoing[] OUTGOING = {
        new Outgoing("registerSession", args("pre_play"), "PlayhavenXBridge", "Bridge", THREE_STRINGS,
                     "String:registerSession", "String:pre_play", "String:false"),
        new Outgoing("showPlacement", args("more_games"), "PlayhavenXBridge", "Bridge", THREE_STRINGS,
                     "String:showPlacement", "String:more_games", "String:false"),
        new Outgoing("preloadPlacement", args("pre_play"), "PlayhavenXBridge", "preloadPlacement",
                     "(Ljava/lang/String;)V", "String:pre_play"),
        new Outgoing("openUrl", args("https://example.org/p?a=1&b=2"), "UrlXBridge", "Bridge", THREE_STRINGS,
                     "String:openUrl", "String:https://example.org/p?a=1&b=2", "String:false"),
        new Outgoing("openShare", args(), "FacebookXBridge", "Bridge", THREE_STRINGS,
                     "String:openShare", "String:false", "String:false"),
        new Outgoing("loadUserInfo", args(), "FacebookXBridge", "Bridge", THREE_STRINGS,
                     "String:loadUserInfo", "String:false", "String:false"),
        new Outgoing("playVideo", args("published/videos/test", "ogv"), "Ridgehaul", "openVideo",
                     "(Ljava/lang/String;Ljava/lang/String;)V", "String:published/videos/test", "String:ogv"),
        new Outgoing("scheduleNotification", args("Your truck repairs are finished. Get back to driving!", "1200"),
                     "NotificationXBridge", "scheduleNotification", "(Ljava/lang/String;I)V",
                     "String:Your truck repairs are finished. Get back to driving!", "int:1200"),
        new Outgoing("unscheduleNotifications", args(), "NotificationXBridge", "unscheduleNotification", "()V"),
        new Outgoing("openudidValue", args(), "OpenudidXBridge", "Bridge",
                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                     "String:value", "String:false", "String:false"),
        new Outgoing("createUser", args("1700000000", "Dusty", "340"), "ScoreoidBridge", "createUser",
                     "(Ljava/lang/String;Ljava/lang/String;I)V", "String:1700000000", "String:Dusty", "int:340"),
        new Outgoing("deleteUser", args("java-device-7", "Dusty"), "ScoreoidBridge", "deleteUser",
                     "(Ljava/lang/String;Ljava/lang/String;)V", "String:java-device-7", "String:Dusty"),
        new Outgoing("deleteUser", args(null, "Dusty"), "ScoreoidBridge", "deleteUser",
                     "(Ljava/lang/String;Ljava/lang/String;)V", "String:null", "String:Dusty"),
        new Outgoing("loadUserRank", args("Dusty"), "ScoreoidBridge", "loadUserRank", "(Ljava/lang/String;)V",
                     "String:Dusty"),
        new Outgoing("submitScore", args("1700000000", "Dusty", "25", "365", "true"), "ScoreoidBridge",
                     "submitScore", "(Ljava/lang/String;Ljava/lang/String;IIZ)V",
                     "String:1700000000", "String:Dusty", "int:25", "int:365", "boolean:true"),
        new Outgoing("submitScore", args("1700000000", "Dusty", "-3", "2147483647", "false"), "ScoreoidBridge",
                     "submitScore", "(Ljava/lang/String;Ljava/lang/String;IIZ)V",
                     "String:1700000000", "String:Dusty", "int:-3", "int:2147483647", "boolean:false"),
        new Outgoing("loadLeaderboard", args(), "ScoreoidBridge", "loadLeaderboard", "()V"),
        new Outgoing("enablePush", args("true"), "UrbanAirshipXBridge", "enablePush", "(Z)V", "boolean:true"),
        new Outgoing("enablePush", args("false"), "UrbanAirshipXBridge", "enablePush", "(Z)V", "boolean:false"),
        new Outgoing("subscribeEmail", args("driver@example.org"), "NewsletterBridge", "subscribeEmail",
                     "(Ljava/lang/String;)V", "String:driver@example.org"),
        // Player text with non-ASCII letters, an emoji outside the basic plane and shell characters arrives unchanged.
        new Outgoing("createUser", args("1", "Zo\u00eb \ud83d\ude9a \"; rm -rf ~ $(id)", "0"), "ScoreoidBridge",
                     "createUser", "(Ljava/lang/String;Ljava/lang/String;I)V",
                     "String:1", "String:Zo\u00eb \ud83d\ude9a \"; rm -rf ~ $(id)", "int:0"),
    };

    static void outgoingCalls() {
        for (Outgoing row : OUTGOING) {
            String name = row.operation + " -> " + row.hostClass + "." + row.method;
            check(declares(PKG + row.hostClass, row.method, row.signature),
                  name + ": the host class declares " + row.signature);
            reset();
            Probe.trigger(row.operation, row.args);
            List<Recorder.Call> calls = Recorder.takeCalls();
            checkEquals(1, calls.size(), name + ": exactly one call reaches the host");
            if (calls.size() == 1) {
                Recorder.Call call = calls.get(0);
                checkEquals(row.hostClass + "." + row.method, call.hostClass + "." + call.method, name + ": method");
                checkEquals(row.expected, call.args, name + ": arguments in order");
            }
        }
    }

    static void notificationGate() {
        reset();
        Probe.setBool("pushNotifications", false);
        Probe.takeLog();
        Probe.trigger("scheduleNotification", args("Your truck repairs are finished. Get back to driving!", "1200"));
        checkEquals(List.of(), callTexts(), "notifications off: scheduleNotification makes no host call");
        checkEquals(List.of(), log(), "notifications off: scheduleNotification logs nothing");
        Probe.trigger("unscheduleNotifications", args());
        checkEquals(List.of("NotificationXBridge.unscheduleNotification []"), callTexts(),
                    "notifications off: unscheduleNotifications still calls the host");

        Probe.setBool("pushNotifications", true);
        Probe.takeLog();
        Probe.trigger("scheduleNotification", args("later", "1200"));
        checkEquals(List.of("notification time: 1200"), log(), "notifications on: the delay is logged");
        checkEquals(1, Recorder.takeCalls().size(), "notifications on: the host is called");
    }

    static void facebookLogLines() {
        reset();
        Probe.trigger("openShare", args());
        checkEquals(List.of("calling openShare"), log(), "openShare logs \"calling openShare\"");
        Probe.trigger("loadUserInfo", args());
        checkEquals(List.of("calling loadUserInfo"), log(), "loadUserInfo logs \"calling loadUserInfo\"");
        Recorder.takeCalls();
    }

    static void openudid() {
        reset();
        checkEquals("java-device-7", Probe.trigger("openudidValue", args()), "OpenudidX::value returns the host's text");
        Recorder.deviceId = "\u00e9t\u00e9-\ud83d\ude9a";
        checkEquals("\u00e9t\u00e9-\ud83d\ude9a", Probe.trigger("openudidValue", args()),
                    "OpenudidX::value keeps characters outside ASCII and the basic plane");
        Recorder.deviceId = null;
        checkEquals(null, Probe.trigger("openudidValue", args()), "OpenudidX::value passes a null answer on as null");
        Recorder.deviceId = "java-device-7";
        Recorder.takeCalls();
    }

    // The phone host has every service the game can ask for: no button is hidden there.
    static void services() {
        reset();
        checkEquals("video|more games|web browser|social network", Probe.trigger("servicesOffered", args()),
                    "the JNI channel offers every service");
    }

    static void userId() {
        reset();
        long before = System.currentTimeMillis() / 1000;
        String id = Probe.trigger("getUserId", args());
        long after = System.currentTimeMillis() / 1000;
        check(id != null && id.matches("[1-9][0-9]*") && Long.parseLong(id) >= before && Long.parseLong(id) <= after,
              "getUserId is the current second since the epoch: " + id);
        checkEquals(id, Probe.getString("scoreoid_id", ""), "getUserId stores the id");
        checkEquals(id, Probe.trigger("getUserId", args()), "getUserId keeps the id");
        checkEquals(List.of(), callTexts(), "getUserId makes no host call");
        Probe.setString("scoreoid_id", "");
        String again = Probe.trigger("getUserId", args());
        check(again != null && !again.isEmpty() && again.equals(Probe.getString("scoreoid_id", "")),
              "after the id is cleared getUserId makes and stores a new one");
    }

    static void hostFailuresAndThreads() {
        reset();
        Recorder.throwOnNextCall();
        Probe.trigger("openUrl", args("https://example.org"));
        check(Recorder.takeCalls().size() == 1, "a host method that throws was called");
        check(log().stream().anyMatch(l -> l.contains("UrlXBridge.Bridge") && l.contains("threw")),
              "a host exception is logged and cleared (the driver saw none)");
        Probe.trigger("registerSession", args("pre_play"));
        checkEquals(1, Recorder.takeCalls().size(), "the next call after a host exception works");

        String me = Thread.currentThread().getName();
        Probe.triggerOnNewThread("showPlacement", args("pre_play"));
        List<Recorder.Call> calls = Recorder.takeCalls();
        check(calls.size() == 1 && !calls.get(0).thread.equals(me),
              "a native thread is attached to the virtual machine for its call");
    }

    // ---- entry points

    static void entryPoints() {
        Probe.registerListeners(true);
        reset();

        Probe.setInt("coins", 100);
        Ridgehaul.addCoins(25);
        checkEquals(125, Probe.storedInt("coins", -1), "addCoins 25 adds and flushes");
        checkEquals(List.of("adding coins 25"), log(), "addCoins logs the amount");
        Ridgehaul.addCoins(0);
        checkEquals(125, Probe.storedInt("coins", -1), "addCoins 0 leaves the balance");
        checkEquals(List.of("adding coins 0"), log(), "addCoins 0 is still logged");
        Ridgehaul.addCoins(-40);
        checkEquals(85, Probe.storedInt("coins", -1), "addCoins -40 lowers the balance");
        checkEquals(List.of("adding coins -40"), log(), "addCoins -40 is logged with its sign");

        Probe.setBool("truck7_unlocked", false);
        Ridgehaul.fbShareSuccess();
        checkEquals(List.of("closeShareOffer unlocked=true"), events(), "fbShareSuccess unlocks truck 7, then closes the offer");
        checkEquals(List.of("facebook share success"), log(), "fbShareSuccess is logged");
        check(Probe.storedBool("truck7_unlocked", false), "truck7_unlocked is flushed");

        Ridgehaul.fbShareError("Network unavailable");
        Ridgehaul.fbShareError("");
        Ridgehaul.fbShareError(null);
        checkEquals(List.of("showShareMessage Network unavailable", "showShareMessage ", "showShareMessage "), events(),
                    "fbShareError shows the message as it comes (a null one as empty)");
        checkEquals(List.of("facebook share error", "facebook share error", "facebook share error"), log(),
                    "fbShareError is logged");

        Ridgehaul.fbUserInfoSuccess("10001", "Zo\u00eb \ud83d\ude9a");
        checkEquals(List.of("userInfoLoaded 10001|Zo\u00eb \ud83d\ude9a"), events(),
                    "fbUserInfoSuccess stores uid and username before the screen reads them");
        checkEquals(List.of("loaded user info"), log(), "fbUserInfoSuccess is logged");
        // A megabyte name from the host is cut to 25 characters, an emoji (two Java chars) kept whole.
        String huge = "\ud83d\ude9a".repeat(1 << 19);
        Ridgehaul.fbUserInfoSuccess("10001", huge);
        checkEquals(List.of("userInfoLoaded 10001|" + "\ud83d\ude9a".repeat(25)), events(),
                    "a megabyte host name arrives as 25 characters");
        log();

        Ridgehaul.scoreoidUserCreateSuccess("true", "Dusty", 340);
        Ridgehaul.scoreoidUserCreateError("Username already taken");
        Ridgehaul.scoreoidUserDeleteSuccess();
        Ridgehaul.scoreoidUserDeleteError("No such user");
        Ridgehaul.scoreoidUserRankLoaded(0, 0);
        Ridgehaul.scoreoidUserRankLoaded(17, 1200);
        Ridgehaul.newsletterEmailSuccess("Thanks for signing up!");
        Ridgehaul.newsletterEmailError("Please enter a valid address.");
        checkEquals(List.of("userCreateSuccess true|Dusty|340", "userCreateError Username already taken",
                            "userDeleteSuccess", "userDeleteError No such user", "userRankLoaded 0|0",
                            "userRankLoaded 17|1200", "emailSuccess Thanks for signing up!",
                            "emailError Please enter a valid address."),
                    events(), "Scoreoid and newsletter answers reach their listeners with their arguments");

        // The offer has closed: the reward still arrives, nobody is told.
        Probe.destroyFacebook();
        Probe.setBool("truck7_unlocked", false);
        Ridgehaul.fbShareSuccess();
        checkEquals(List.of(), events(), "fbShareSuccess after the offer closed tells nobody");
        check(Probe.storedBool("truck7_unlocked", false), "fbShareSuccess after the offer closed still unlocks truck 7");
        Probe.registerListeners(true);
    }

    static void leaderboardLists() throws Exception {
        Probe.registerListeners(true);
        reset();

        ArrayList<Object> three = new ArrayList<>();
        three.add(row(1, "Ace", 900, 1));
        three.add(row(2, "Zo\u00eb", 800, 1));
        three.add(row(3, "Cy", 700, 1));
        Ridgehaul.scoreoidLeaderboardLoaded(three);
        checkEquals(List.of("leaderboardLoaded 1:Ace:900:1 2:Zo\u00eb:800:1 3:Cy:700:1" + emptyRows(7)), events(),
                    "a list of 3 gives rows 0-2 and seven empty rows");

        ArrayList<Object> twelve = new ArrayList<>();
        StringBuilder firstTen = new StringBuilder("leaderboardLoaded");
        for (int i = 1; i <= 12; i++) {
            twelve.add(row(i, "p" + i, 1000 - i, 1));
            if (i <= 10) firstTen.append(" ").append(i).append(":p").append(i).append(":").append(1000 - i).append(":1");
        }
        Ridgehaul.scoreoidLeaderboardLoaded(twelve);
        checkEquals(List.of(firstTen.toString()), events(), "a list of 12 gives its first ten");

        ArrayList<Object> notLoaded = new ArrayList<>();
        notLoaded.add(row(5, "Ghost", 500, 0));
        notLoaded.add(row(6, null, 400, 1));
        Ridgehaul.scoreoidLeaderboardLoaded(notLoaded);
        checkEquals(List.of("leaderboardLoaded 5:Ghost:500:0 6::400:1" + emptyRows(8)), events(),
                    "a row whose getLoaded is 0 is passed on with loaded 0; a null name reads as empty");

        Ridgehaul.scoreoidLeaderboardLoaded(new ArrayList<>());
        checkEquals(List.of("leaderboardLoaded" + emptyRows(10)), events(), "an empty list gives ten empty rows");

        // Wrong answers from the host are logged and end the callback or the row, never the process.
        ArrayList<Object> mixed = new ArrayList<>();
        mixed.add("not a row");
        mixed.add(null);
        mixed.add(row(3, "Cy", 700, 1));
        Probe.takeLog();
        Ridgehaul.scoreoidLeaderboardLoaded(mixed);
        checkEquals(List.of("leaderboardLoaded 0::0:0 0::0:0 3:Cy:700:1" + emptyRows(7)), events(),
                    "elements that are not rows stay empty");
        checkEquals(2L, log().stream().filter(l -> l.contains("is not a LeaderboardInfo")).count(),
                    "each bad element is logged");
        Ridgehaul.scoreoidLeaderboardLoaded(null);
        checkEquals(List.of(), events(), "a null list reaches nobody");
        check(log().stream().anyMatch(l -> l.contains("no ArrayList")), "a null list is logged");
    }

    static void answersFromTheHostClasses() throws Exception {
        Probe.registerListeners(true);
        reset();
        Recorder.answer("ScoreoidBridge.createUser",
                        a -> Ridgehaul.scoreoidUserCreateSuccess((String) a[0], (String) a[1], (Integer) a[2]));
        Recorder.answer("ScoreoidBridge.loadUserRank", a -> Ridgehaul.scoreoidUserRankLoaded(4, 650));
        Recorder.answer("ScoreoidBridge.loadLeaderboard", a -> {
            try {
                ArrayList<Object> rows = new ArrayList<>();
                rows.add(row(1, "Ace", 900, 1));
                Ridgehaul.scoreoidLeaderboardLoaded(rows);
            } catch (Exception e) {
                throw new RuntimeException(e);
            }
        });
        Recorder.answer("NewsletterBridge.subscribeEmail", a -> {
            String email = (String) a[0];
            if (email.contains("@")) Ridgehaul.newsletterEmailSuccess("Subscribed " + email);
            else Ridgehaul.newsletterEmailError("Invalid address " + email);
        });
        Recorder.answer("FacebookXBridge.Bridge", a -> {
            if ("openShare".equals(a[0])) Ridgehaul.fbShareError("Share cancelled");
            else Ridgehaul.fbUserInfoSuccess("77", "Host User");
        });

        Probe.trigger("createUser", args("1700000000", "Dusty", "340"));
        Probe.trigger("loadUserRank", args("Dusty"));
        Probe.trigger("loadLeaderboard", args());
        Probe.trigger("subscribeEmail", args("driver@example.org"));
        Probe.trigger("subscribeEmail", args("nobody"));
        Probe.trigger("openShare", args());
        Probe.trigger("loadUserInfo", args());
        checkEquals(List.of(), events(), "no answer arrives inside the outgoing call");
        Recorder.deliverAnswers();
        checkEquals(List.of("userCreateSuccess 1700000000|Dusty|340", "userRankLoaded 4|650",
                            "leaderboardLoaded 1:Ace:900:1" + emptyRows(9), "emailSuccess Subscribed driver@example.org",
                            "emailError Invalid address nobody", "showShareMessage Share cancelled",
                            "userInfoLoaded 77|Host User"),
                    events(), "host answers through the entry points reach the registered screens");
        for (String key : new String[] {"ScoreoidBridge.createUser", "ScoreoidBridge.loadUserRank",
                                        "ScoreoidBridge.loadLeaderboard", "NewsletterBridge.subscribeEmail",
                                        "FacebookXBridge.Bridge"})
            Recorder.answer(key, null);
        Recorder.takeCalls();
    }

    static void answersWithNoListener() throws Exception {
        Probe.registerListeners(false);
        reset();
        Probe.setInt("coins", 10);
        Ridgehaul.addCoins(5);
        Ridgehaul.fbShareError("x");
        Ridgehaul.fbUserInfoSuccess("1", "a");
        Ridgehaul.scoreoidUserCreateSuccess("true", "Dusty", 1);
        Ridgehaul.scoreoidUserCreateError("x");
        Ridgehaul.scoreoidUserDeleteSuccess();
        Ridgehaul.scoreoidUserDeleteError("x");
        Ridgehaul.scoreoidUserRankLoaded(1, 2);
        ArrayList<Object> rows = new ArrayList<>();
        rows.add(row(1, "Ace", 900, 1));
        Ridgehaul.scoreoidLeaderboardLoaded(rows);
        Ridgehaul.newsletterEmailSuccess("x");
        Ridgehaul.newsletterEmailError("x");
        checkEquals(List.of(), events(), "answers with no listener go to nobody");
        checkEquals(15, Probe.storedInt("coins", -1), "addCoins works without any screen");
        Probe.registerListeners(true);
    }

    // ---- answers from the host's own threads

    // The host's thread answers while this thread, the game's, keeps turning the
    // loop as a phone host does; the answer's call returns once it has been handled.
    static void onAThreadOfItsOwn(Runnable call) throws InterruptedException {
        Thread thread = new Thread(call, "host-network");
        thread.start();
        while (thread.isAlive()) {
            Probe.loopTurn();
            thread.join(1);
        }
    }

    static final class FromThread {
        final String name;
        final Runnable call;
        final List<String> expected;

        FromThread(String name, Runnable call, String... expected) {
            this.name = name;
            this.call = call;
            this.expected = Arrays.asList(expected);
        }
    }

    static void answersFromOtherThreads() throws Exception {
        Probe.registerListeners(true);
        reset();
        Probe.frame();
        Probe.setInt("coins", 100);
        onAThreadOfItsOwn(() -> Ridgehaul.addCoins(7));
        checkEquals(107, Probe.storedInt("coins", -1),
                    "addCoins from another thread: added, on disk, when the call returns");

        Probe.setBool("truck7_unlocked", false);
        ArrayList<Object> list = new ArrayList<>();
        list.add(row(1, "Ace", 900, 1));
        FromThread[] cases = {
            new FromThread("fbShareSuccess", Ridgehaul::fbShareSuccess, "closeShareOffer unlocked=true"),
            new FromThread("fbShareError", () -> Ridgehaul.fbShareError("Network unavailable"),
                           "showShareMessage Network unavailable"),
            new FromThread("fbUserInfoSuccess", () -> Ridgehaul.fbUserInfoSuccess("10001", "Zo\u00eb"),
                           "userInfoLoaded 10001|Zo\u00eb"),
            new FromThread("scoreoidUserCreateSuccess", () -> Ridgehaul.scoreoidUserCreateSuccess("true", "Dusty", 340),
                           "userCreateSuccess true|Dusty|340"),
            new FromThread("scoreoidUserCreateError", () -> Ridgehaul.scoreoidUserCreateError("Taken"),
                           "userCreateError Taken"),
            new FromThread("scoreoidUserDeleteSuccess", Ridgehaul::scoreoidUserDeleteSuccess, "userDeleteSuccess"),
            new FromThread("scoreoidUserDeleteError", () -> Ridgehaul.scoreoidUserDeleteError("No such user"),
                           "userDeleteError No such user"),
            new FromThread("scoreoidUserRankLoaded", () -> Ridgehaul.scoreoidUserRankLoaded(17, 1200),
                           "userRankLoaded 17|1200"),
            new FromThread("scoreoidLeaderboardLoaded", () -> Ridgehaul.scoreoidLeaderboardLoaded(list),
                           "leaderboardLoaded 1:Ace:900:1" + emptyRows(9)),
            new FromThread("newsletterEmailSuccess", () -> Ridgehaul.newsletterEmailSuccess("Thanks"),
                           "emailSuccess Thanks"),
            new FromThread("newsletterEmailError", () -> Ridgehaul.newsletterEmailError("Invalid"),
                           "emailError Invalid"),
        };
        for (FromThread c : cases) {
            onAThreadOfItsOwn(c.call);
            checkEquals(c.expected, events(), c.name + " from another thread: handled on the game's thread before the call returns");
        }
        check(Probe.storedBool("truck7_unlocked", false), "fbShareSuccess from another thread unlocks truck 7");

        // Answers from several threads arrive in the order they came.
        onAThreadOfItsOwn(() -> Ridgehaul.scoreoidUserRankLoaded(1, 1));
        onAThreadOfItsOwn(() -> {
            Ridgehaul.newsletterEmailError("second");
            Ridgehaul.scoreoidUserRankLoaded(3, 3);
        });
        Ridgehaul.scoreoidUserDeleteSuccess();
        checkEquals(List.of("userRankLoaded 1|1", "emailError second", "userRankLoaded 3|3", "userDeleteSuccess"),
                    events(), "answers from other threads arrive in arrival order, on the game's thread at once");
        Probe.frame();
        checkEquals(List.of(), events(), "each answer arrives once");

        // In the background no frame is drawn, but the loop still turns: an answer
        // there is handled and on disk when its call returns, so a phone that ends
        // the process right then loses nothing.
        Probe.setInt("coins", 200);
        Probe.setBool("truck7_unlocked", false);
        Probe.background(true);
        int framesBefore = Probe.frames();
        onAThreadOfItsOwn(() -> Ridgehaul.addCoins(30));
        onAThreadOfItsOwn(Ridgehaul::fbShareSuccess);
        checkEquals(framesBefore, Probe.frames(), "in the background no frame is drawn");
        checkEquals(230, Probe.storedInt("coins", -1), "addCoins in the background: on disk when the call returns");
        check(Probe.storedBool("truck7_unlocked", false), "fbShareSuccess in the background: on disk when the call returns");
        checkEquals(List.of("closeShareOffer unlocked=true"), events(), "and reaches the screen on the game's thread");
        Probe.background(false);
    }

    // ---- hosts lacking a class

    static void withoutFacebook() {
        check(!declares(PKG + "FacebookXBridge", "Bridge", THREE_STRINGS), "this host has no FacebookXBridge");
        reset();
        Probe.trigger("openShare", args());
        checkEquals(List.of("cannot call openShare"), log(), "share without the class logs \"cannot call openShare\"");
        checkEquals(List.of(), callTexts(), "share without the class calls nothing");
        Probe.trigger("loadUserInfo", args());
        checkEquals(List.of("cannot call loadUserInfo"), log(), "user info without the class logs \"cannot call loadUserInfo\"");
        Probe.trigger("registerSession", args("pre_play"));
        checkEquals(List.of("PlayhavenXBridge.Bridge [String:registerSession, String:pre_play, String:false]"),
                    callTexts(), "the other host classes still work");
        checkEquals(List.of(), log(), "and log nothing of their own");
    }

    static void withoutLeaderboardInfo() {
        Probe.registerListeners(true);
        reset();
        ArrayList<Object> rows = new ArrayList<>();
        rows.add("row");
        Ridgehaul.scoreoidLeaderboardLoaded(rows);
        checkEquals(List.of("LeaderboardInfo class not found"), log(), "the missing row class is logged");
        checkEquals(List.of(), events(), "and the listener is not called");
        Ridgehaul.scoreoidUserRankLoaded(2, 3);
        checkEquals(List.of("userRankLoaded 2|3"), events(), "the other entry points still work");
    }

    // ---- hosts with a different row class

    static void missingGetter() throws Exception {
        Probe.registerListeners(true);
        reset();
        ArrayList<Object> rows = new ArrayList<>();
        rows.add(row(1, "Ace", 900, 1));
        Ridgehaul.scoreoidLeaderboardLoaded(rows);
        checkEquals(List.of("JNI: com/quillory/ridgehaul2/LeaderboardInfo has no method getScore ()I"), log(),
                    "one log line names the missing getter");
        checkEquals(List.of(), events(), "and the listener is not called");
        Ridgehaul.scoreoidLeaderboardLoaded(rows);
        checkEquals(1, log().size(), "a second list is refused the same way");
        Ridgehaul.scoreoidUserRankLoaded(2, 3);
        checkEquals(List.of("userRankLoaded 2|3"), events(), "the other entry points still work");
    }

    static void throwingGetter() throws Exception {
        Probe.registerListeners(true);
        reset();
        ArrayList<Object> rows = new ArrayList<>();
        rows.add(row(1, "Ace", 900, 1));
        rows.add(row(2, "boom", 800, 1));
        rows.add(row(3, "Cy", -1, 1));
        rows.add(row(4, "Dee", 600, 1));
        Ridgehaul.scoreoidLeaderboardLoaded(rows);
        checkEquals(List.of("leaderboardLoaded 1:Ace:900:1 0::0:0 0::0:0 4:Dee:600:1" + emptyRows(6)), events(),
                    "a row whose getter throws stays empty; the rows after it are read");
        List<String> lines = log();
        check(lines.stream().anyMatch(l -> l.contains("getUsername threw")), "the throwing getUsername is logged");
        check(lines.stream().anyMatch(l -> l.contains("getter threw")), "the throwing getScore is logged");
        Ridgehaul.scoreoidUserRankLoaded(2, 3);
        checkEquals(List.of("userRankLoaded 2|3"), events(), "the other entry points still work");
    }
}
