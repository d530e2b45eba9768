-- The initial progress database shipped as assets/published/ridgehaul.sqlite.
-- Rebuild it with tools/make-database.sh after changing this file.
--
-- Version 1 holds no missions; the game fills `achievements` from
-- achievements1.json on its first start and raises the version to 2.

CREATE TABLE version (
    version INTEGER NOT NULL
);
INSERT INTO version (version) VALUES (1);

-- One row per mission and truck number. (slug, truck) names a row.
CREATE TABLE achievements (
    slug TEXT NOT NULL,
    truck INTEGER NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    progressrequired REAL NOT NULL DEFAULT 0,
    progress REAL NOT NULL DEFAULT 0,
    priority INTEGER NOT NULL DEFAULT 0,
    groupname TEXT NOT NULL DEFAULT '',
    complete INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 0,
    UNIQUE (slug, truck)
);
CREATE INDEX achievements_by_truck ON achievements (truck, active, complete, priority);

-- The best run per location and truck.
CREATE TABLE records (
    location INTEGER NOT NULL,
    truck INTEGER NOT NULL,
    time REAL NOT NULL DEFAULT 0,
    distance REAL NOT NULL DEFAULT 0,
    UNIQUE (location, truck)
);
