-- Tables of the store, created in the current database. Idempotent.
-- Texts are stored as utf8mb4; the client reads and writes them as GBK.

CREATE TABLE IF NOT EXISTS gengxing (
  ID INT NOT NULL PRIMARY KEY,
  Edition VARCHAR(32) NULL,
  download VARCHAR(1024) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

-- One row per machine, keyed by the address of its first network adapter.
CREATE TABLE IF NOT EXISTS yonghu (
  MAC VARCHAR(17) NOT NULL,
  MD5 CHAR(32) NOT NULL DEFAULT '',
  on1 TINYINT NOT NULL DEFAULT 0,
  sj CHAR(8) NOT NULL DEFAULT '',
  UNIQUE KEY yonghu_mac (MAC),
  KEY yonghu_on1 (on1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE IF NOT EXISTS lineup (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `阵容名称` VARCHAR(64) NULL,
  `主C` VARCHAR(32) NULL,
  `副C` VARCHAR(32) NULL,
  `主C1` VARCHAR(32) NULL,
  `主C2` VARCHAR(32) NULL,
  `主C3` VARCHAR(32) NULL,
  `副C1` VARCHAR(32) NULL,
  `副C2` VARCHAR(32) NULL,
  `副C3` VARCHAR(32) NULL,
  `挂件1` VARCHAR(32) NULL,
  `挂件2` VARCHAR(32) NULL,
  `挂件3` VARCHAR(32) NULL,
  `挂件4` VARCHAR(32) NULL,
  `挂件5` VARCHAR(32) NULL,
  `挂件6` VARCHAR(32) NULL,
  `点赞数量` VARCHAR(16) NULL,
  `投稿人` VARCHAR(64) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;
