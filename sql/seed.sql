-- The published edition and a few shared line-ups, built from the sample
-- roster (sample/roster.txt) and the basic items (sample/items.txt).
-- Re-running it puts these rows back as they are here; `yonghu` is left alone.

REPLACE INTO gengxing (ID, Edition, download)
  VALUES (3, '3.3', 'https://download.kelvane.example/kelvane-3.3.zip');

DELETE FROM lineup;
INSERT INTO lineup
  (`阵容名称`, `主C`, `副C`, `主C1`, `主C2`, `主C3`, `副C1`, `副C2`, `副C3`,
   `挂件1`, `挂件2`, `挂件3`, `挂件4`, `挂件5`, `挂件6`, `点赞数量`, `投稿人`)
VALUES
  ('烈阳速攻', '烈阳女皇', '苍鹰', '反曲之弓', '暴风之剑', '拳套', '女神之泪', '无用大棒', '金铲铲',
   '赤焰', '银针', '紫电', '龙吟', '狮王', '星河', '128', '晨风'),
  ('剑圣斗士', '天罡剑圣', '虎啸', '暴风之剑', '拳套', '巨人腰带', '锁子甲', '负极斗篷', '巨人腰带',
   '铁牛', '石卫', '雪狼', '玄龟', '寒梅', '幽冥', '96', '青石'),
  ('仙子法师', '紫霞仙子', '流萤', '女神之泪', '无用大棒', '无用大棒', '女神之泪', '金铲铲', '负极斗篷',
   '柳笛', '云雀', '风铃', '月兔', '暮雪', '九天玄女', '57', '夜航'),
  ('北冥坦克', '北冥', '', '锁子甲', '负极斗篷', '巨人腰带', '', '', '',
   '石榴', '竹影', '铜雀', '碧波', '夜叉', '白泽', '12', NULL);
