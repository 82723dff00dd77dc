-- "Online" becomes "seen in the last four minutes" (it was two). A running
-- copy now marks itself seen every two minutes, not every minute: the marks
-- are the one write of a running copy, and half as many halve what they cost
-- the server. Its `seen` is then at most about 132 s old (two minutes and
-- one 12 s refresh), so a copy drops out only when nine refreshes in a row
-- miss their deadline (four with a mark a minute and the two-minute
-- window), and a copy that crashed stays counted for at most four minutes
-- and one sweep (20 s) more. Copies that mark every minute keep working.
--
-- Applied after 0001, which it needs; may run again. Migrate the store
-- before copies that mark every two minutes connect to it: against the
-- two-minute window, a tenth of them would drop out at times.

DELIMITER //

-- As in 0001, with the wider window.
CREATE OR REPLACE PROCEDURE yonghu_sweep()
  MODIFIES SQL DATA
BEGIN
  DECLARE cutoff DATETIME DEFAULT UTC_TIMESTAMP() - INTERVAL 240 SECOND;
  DECLARE swept INT DEFAULT 1;
  DECLARE deadlocked INT DEFAULT 0;
  DECLARE retries INT DEFAULT 0;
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

INSERT IGNORE INTO schema_migrations (version) VALUES (2);
