-- What the client account may do in the current database, and nothing more:
-- read the edition and the line-ups, register a machine, and change only its
-- online mark and start date. The account itself is created by
-- scripts/store.sh with a generated password. Idempotent.

GRANT SELECT ON gengxing TO 'kelvane'@'127.0.0.1', 'kelvane'@'localhost';
GRANT SELECT ON lineup TO 'kelvane'@'127.0.0.1', 'kelvane'@'localhost';
GRANT SELECT, INSERT, UPDATE (on1, sj) ON yonghu TO 'kelvane'@'127.0.0.1', 'kelvane'@'localhost';
