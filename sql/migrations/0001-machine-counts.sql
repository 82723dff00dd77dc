-- The counts the labels show, kept by the server, and "online" as "seen
-- lately". Applied after schema.sql and grants.sql to the current database;
-- every step may run again, on an empty store or on one with rows, and
-- running it again also recounts.
--
-- yonghu_counts holds one row (id 1): `machines`, the rows of yonghu, and
-- `online`, its rows with on1 = 1, so that a label is one row to read
-- however many machines there are. Triggers keep it exact on every insert,
-- update and delete (TRUNCATE fires none: recount by running this again).
--
-- A running copy writes `seen` at every refresh; the event yonghu_sweep sets
-- on1 to 0 for the rows not seen for two minutes, so a copy that crashed or
-- lost power drops out by itself. Two minutes are ten refreshes: a refresh
-- that misses its deadline, or a few, do not take a copy out. Any update
-- that leaves a row online counts as seen, so copies that do not write
-- `seen` count as online for two minutes after their start.
--
-- The triggers, the sweep and its event run as the account that applied
-- this file: while it exists, every write to yonghu works.
--
-- The sweep and its event are made only where they are missing: a later
-- migration may have replaced them (0002 widens the window), and running
-- this file again must not bring back the old one, not even for the sweep
-- that a new event runs at once.

CREATE TABLE IF NOT EXISTS schema_migrations (
  version INT NOT NULL PRIMARY KEY,
  applied DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS yonghu_counts (
  id TINYINT NOT NULL PRIMARY KEY,
  machines INT NOT NULL DEFAULT 0,
  online INT NOT NULL DEFAULT 0
) ENGINE=InnoDB;

-- When the copy on that machine last said it runs, in UTC.
ALTER TABLE yonghu ADD COLUMN IF NOT EXISTS seen DATETIME NULL;
-- The sweep finds the stale online rows by this index alone.
ALTER TABLE yonghu DROP INDEX IF EXISTS yonghu_on1, ADD INDEX IF NOT EXISTS yonghu_on1_seen (on1, seen);

DELIMITER //

-- An insert or update that sets `seen` itself keeps its value.
CREATE OR REPLACE TRIGGER yonghu_seen_insert BEFORE INSERT ON yonghu FOR EACH ROW
  IF NEW.on1 = 1 AND NEW.seen IS NULL THEN SET NEW.seen = UTC_TIMESTAMP(); END IF//

CREATE OR REPLACE TRIGGER yonghu_seen_update BEFORE UPDATE ON yonghu FOR EACH ROW
  IF NEW.on1 = 1 AND NEW.seen <=> OLD.seen THEN SET NEW.seen = UTC_TIMESTAMP(); END IF//

CREATE OR REPLACE TRIGGER yonghu_count_insert AFTER INSERT ON yonghu FOR EACH ROW
  UPDATE yonghu_counts SET machines = machines + 1, online = online + (NEW.on1 = 1)
    WHERE id = 1//

-- Only a change of the online mark touches the counts: the refreshes of
-- copies that stay online write their own rows and nothing else.
CREATE OR REPLACE TRIGGER yonghu_count_update AFTER UPDATE ON yonghu FOR EACH ROW
  IF (NEW.on1 = 1) <> (OLD.on1 = 1) THEN
    UPDATE yonghu_counts SET online = online + (NEW.on1 = 1) - (OLD.on1 = 1) WHERE id = 1;
  END IF//

CREATE OR REPLACE TRIGGER yonghu_count_delete AFTER DELETE ON yonghu FOR EACH ROW
  UPDATE yonghu_counts SET machines = machines - 1, online = online - (OLD.on1 = 1)
    WHERE id = 1//

-- One row per statement, each its own transaction: a row lock, then the
-- counts, in the order every copy's write takes them, so the sweep never
-- deadlocks with a copy that comes back at that moment.
CREATE PROCEDURE IF NOT EXISTS yonghu_sweep()
  MODIFIES SQL DATA
BEGIN
  DECLARE cutoff DATETIME DEFAULT UTC_TIMESTAMP() - INTERVAL 120 SECOND;
  DECLARE swept INT DEFAULT 1;
  DECLARE deadlocked INT DEFAULT 0;
  DECLARE retries INT DEFAULT 0;
  -- A row taken out while copies write theirs may meet one of them on the
  -- counts row; InnoDB then gives up one side, and the sweep tries again.
  DECLARE CONTINUE HANDLER FOR 1213 SET deadlocked = 1;
  REPEAT
    SET deadlocked = 0;
    UPDATE yonghu SET on1 = 0 WHERE on1 = 1 AND (seen < cutoff OR seen IS NULL) LIMIT 1;
    SET swept = ROW_COUNT();
    IF deadlocked = 1 THEN
      SET swept = 1, retries = retries + 1;
    END IF;
  UNTIL swept < 1 OR retries > 100 END REPEAT;
END//

DELIMITER ;

-- Rows online before the first migration get one window from now; the
-- triggers above give one to any row that comes online meanwhile, and the
-- sweep, which starts at once, comes after.
UPDATE yonghu SET seen = UTC_TIMESTAMP() WHERE on1 = 1 AND seen IS NULL;

CREATE EVENT IF NOT EXISTS yonghu_sweep ON SCHEDULE EVERY 20 SECOND
  DO CALL yonghu_sweep();

-- The count from the rows, with the triggers already in place and writers
-- held off for the moment it takes: nothing is counted twice or missed.
INSERT IGNORE INTO yonghu_counts (id) VALUES (1);
LOCK TABLES yonghu READ, yonghu_counts WRITE;
SELECT COUNT(*), COALESCE(SUM(on1 = 1), 0) INTO @machines, @online FROM yonghu;
UPDATE yonghu_counts SET machines = @machines, online = @online WHERE id = 1;
UNLOCK TABLES;

-- The client account reads the counts and writes its own `seen`; it
-- changes no count itself.
GRANT SELECT ON yonghu_counts TO 'kelvane'@'127.0.0.1', 'kelvane'@'localhost';
GRANT UPDATE (seen) ON yonghu TO 'kelvane'@'127.0.0.1', 'kelvane'@'localhost';

INSERT IGNORE INTO schema_migrations (version) VALUES (1);
