"""The trait browsers, the support picture and the recipe strip's pages.

Imported by make_forms.py, which lays out the rest of the two forms. Also
writes assets/panels.qrc, the resources these forms show: the icons and
pictures of assets/panels and the sample champion and item pictures.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")

ORIGINS = ["恶魔", "暗影", "帝国", "贵族", "海盗", "海克斯", "机器人",
           "极地", "狂野", "浪人", "龙", "忍者", "虚空", "约德尔人"]
CLASSES = ["刺客", "斗士", "法师", "护卫", "换形师", "剑士", "骑士", "枪手", "游侠", "元素使"]

ORIGIN_TEXTS = [
    "部署多个恶魔英雄可以使他们获得恶魔的普攻有40%几率灼烧目标20法力并为恶魔本身回复15/30/45法力。",
    "在战斗开始时诅咒一名随机的敌人将其生命值将为100",
    "随机1名/所有帝国单位造成双倍伤害",
    "随机1个/所有友军50护甲和魔抗并且每次攻击治疗该友军30点生命值",
    "在于另一名玩家战斗后，最多可赚取4枚额外金币",
    "向一名带着装备的敌方单位扔出炸弹禁用1/2格半径范围内所有装备，持续7秒",
    "机器人在战斗开始时就有满额的法力值",
    "极地生物攻击有20%/30%/50%的几率对目标造成持续1.5秒眩晕效果",
    "野性友军/所有友军的攻击会生成怒气层数，最多5层60%攻速，普通攻击不会被闪避",
    "战斗开始时，如果浪人临近的各自没有友军获得一层100%最大生命值护盾",
    "部署全部两条龙可以使他们获得魔法减伤。",
    "部署且仅部署一个忍者英雄可以使其获得攻击力。部署所有不同忍者英雄可以使这些忍者英雄获得更多的攻击力。",
    "部署足够多的虚空英雄可以使你的虚空单位造成真实伤害",
    "部署多个约德尔人可以使针对他们的攻击偶尔出现“未命中”，随着约德尔人数量的增加，“未命中”的几率也会提升。",
]
CLASS_TEXTS = [
    "刺客会额外获得75/150/255%暴击伤害和10/30%暴击几率",
    "斗士额外获得200/500/900生命值",
    "所有友军增加40/100/1705%法术强度",
    "在战斗开始时，所有护卫临近格子的友军获得35点护甲加成",
    "换型师会在他们变形时获得额外的60/100%最大生命值",
    "剑士的每次攻击有45%的几率打出1/2/4次额外攻击",
    "整支队伍五十来自所有来源的15/35/65伤害",
    "在攻击后，枪手们的攻击有50%几率对一名/两名/三名敌人打出额外攻击",
    "游侠每过3秒都有25/70%的几率使他们接下来的3秒内攻速翻倍",
    "元素使的攻击提供双倍法力值，在战斗开始时召唤一个元素魔像",
]
ORIGIN_BOXES = ["图片框_恶魔介绍", "图片框1"] + [f"图片框{n}" for n in range(3, 15)]
CLASS_BOXES = ["图片框_恶魔介绍1"] + [f"图片框{n}" for n in range(15, 24)]

# The basic items in icon order and one effect per completed item.
BASIC = ["暴风之剑", "反曲之弓", "无用大棒", "女神之泪", "锁子甲", "负极斗篷", "巨人腰带", "金铲铲", "拳套"]
EFFECTS = {
    "裂空长刃": "攻击力+40，\n普攻穿透前方两格敌人",
    "疾风血刃": "攻速+20%，\n普攻回复造成伤害的15%",
    "破法战锤": "攻击力与法强各+20，\n技能可暴击",
    "灵潮之刃": "每次普攻额外回复8点法力",
    "铁誓重剑": "护甲+25，\n生命低于一半时攻击力翻倍",
    "幽影斩": "战斗开始时隐身2秒，\n首次普攻必定暴击",
    "巨灵战斧": "生命+300，\n普攻附带目标生命3%伤害",
    "星辰徽记": "携带者获得星辰羁绊",
    "致命锋芒": "暴击率+20%，\n暴击伤害+30%",
    "连珠快弩": "攻速+40%，\n每第三次普攻连射两箭",
    "雷霆法弓": "普攻每3次放出闪电，\n造成80点魔法伤害",
    "潮汐长弓": "攻速+15%，\n普攻为周围友军回复5法力",
    "荆棘短弩": "受到普攻时反弹20%伤害",
    "追风斗篷": "魔抗+20，\n闪避率+20%",
    "蛮力长弓": "生命+200，\n攻速随已损生命提高",
    "游侠徽记": "携带者获得游侠羁绊",
    "暗影飞镖": "普攻有25%几率\n使目标致盲2秒",
    "炽焰权杖": "法强+50%，\n技能灼烧目标3秒",
    "智慧法典": "初始法力+20，\n法强+20%",
    "灼日护符": "护甲+25，\n周围敌人治疗效果减半",
    "虚空法杖": "技能降低目标魔抗50%",
    "熔岩宝珠": "生命+250，\n技能造成额外10%伤害",
    "术士徽记": "携带者获得术士羁绊",
    "星火法珠": "技能可暴击，\n暴击率+15%",
    "清泉圣杯": "施放技能后回复20法力",
    "寒霜核心": "受到普攻时减速攻击者30%",
    "静谧之环": "开战时沉默前排敌人3秒",
    "生命源泉": "每秒回复2%最大生命",
    "祭司徽记": "携带者获得祭司羁绊",
    "奥术手环": "技能命中后获得10点法力",
    "玄铁重铠": "护甲+60，\n受到暴击伤害减少75%",
    "磐石壁垒": "开战时为相邻友军\n提供150点护盾",
    "赤铜战甲": "生命+200，\n每秒灼烧周围敌人",
    "守卫徽记": "携带者获得守卫羁绊",
    "铁壁护手": "闪避率+15%，\n被暴击时获得护盾",
    "龙鳞披风": "魔抗+60，\n受到魔法伤害减少50%",
    "迷雾护罩": "开战时为同一排友军\n提供魔法护盾",
    "隐士徽记": "携带者获得隐士羁绊",
    "幻影之纱": "免疫第一个控制技能",
    "山岳之心": "生命+500",
    "勇士徽记": "携带者获得勇士羁绊",
    "狂战护腕": "生命+150，\n攻击力随攻速提升",
    "金色王冠": "队伍上限+1",
    "幸运骰子": "每回合有几率\n额外获得1枚金币",
    "迅捷之拳": "闪避率+20%，\n暴击率+20%",
}


def load_recipes():
    made = {}
    with open(os.path.join(ROOT, "sample", "recipes.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            pair, result = line.split("=")
            a, b = pair.split("+")
            made[(a, b)] = made[(b, a)] = result
    return made


def load_traits():
    """Champion names per trait, in roster order, at most eight each."""
    members = {}
    with open(os.path.join(ROOT, "sample", "traits.txt"), encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3 or line.startswith("#"):
                continue
            for trait in parts[1:]:
                members.setdefault(trait, []).append(parts[0])
    return {t: names[:8] for t, names in members.items()}


def picture_extra(mf, resource):
    return [mf.prop("pixmap", f"<pixmap>{resource}</pixmap>"),
            mf.prop("scaledContents", "<bool>true</bool>")]


def trait_page(mf, trait, box, label, text, height, members):
    kids = [mf.W("tlabel", label, 16, 170, 352, 80, text=text,
                 extra=[mf.prop("wordWrap", "<bool>true</bool>"),
                        mf.prop("alignment", "<set>Qt::AlignLeft|Qt::AlignTop</set>"),
                        mf.prop("styleSheet", mf.string("color: #f0e6c8; background: transparent;"))])]
    spots = [(32, 11), (112, 11), (192, 11), (272, 11), (31, 93), (111, 93), (191, 93), (271, 93)]
    for i, (x, y) in enumerate(spots):
        extra = picture_extra(mf, f":/portraits/{members[i]}.png") if i < len(members) else []
        kids.append(mf.W("picture", f"图片框_{trait}头像{i + 1}", x, y, 72, 72, role="slot",
                         extra=extra))
    return mf.W("picture", box, -11, 0, 400, height, children=kids,
                extra=picture_extra(mf, ":/panels/trait_page.png"))


def browser(mf, panel, tabs, names, icon, suffix, boxes, labels, texts, tabs_w, tabs_h):
    members = load_traits()
    kids = []
    for k, trait in enumerate(ORIGINS[:len(names)]):
        x, y = (4 + 51 * k, 5) if k < 7 else (4 + 51 * (k - 7), 52)
        sheet = (f"QPushButton {{ border-image: url(:/panels/{icon}{k}.png); border: none; }}"
                 " QPushButton:pressed { margin: 1px; }")
        kids.append(mf.W("pbutton", f"图形按钮_{trait}{suffix}", x, y, 50, 46,
                         extra=[mf.prop("styleSheet", mf.string(sheet)),
                                mf.prop("toolTip", mf.string(names[k])),
                                mf.prop("flat", "<bool>true</bool>")]))
    pages = []
    for k, name in enumerate(names):
        height = 268 if (suffix and k == 0) else 259
        page = trait_page(mf, name, boxes[k], labels[k], texts[k], height, members.get(name, []))
        pages.append(mf.W("page", f"{tabs}_页{k + 1}", 0, 0, 0, 0, title=str(k + 1), children=[page]))
    kids.append(mf.W("tabs", tabs, 3, 100, tabs_w, tabs_h, children=pages,
                     extra=[mf.prop("currentIndex", "<number>0</number>")]))
    return mf.W("picture", panel, 0, 24, 368, 358, visible=False, role="panel", children=kids,
                extra=picture_extra(mf, ":/panels/trait_page.png"))


def origin_panel(mf):
    return browser(mf, "图片框_种族", "选择夹1", ORIGINS, "origin", "", ORIGIN_BOXES,
                   [f"透明标签{n}" for n in range(1, 15)], ORIGIN_TEXTS, 362, 284)


def class_panel(mf):
    return browser(mf, "图片框_职业", "选择夹2", CLASSES, "class", "1", CLASS_BOXES,
                   [f"透明标签{n}" for n in range(15, 25)], CLASS_TEXTS, 381, 308)


def support_panel(mf):
    return mf.W("picture", "图片框24", 16, 24, 328, 488, visible=False, role="panel",
                extra=[mf.prop("pixmap", "<pixmap>:/panels/support.png</pixmap>")])


def item_box(mf, name, x, y, item):
    return mf.W("picture", name, x, y, 60, 60, role="slot", children=[
        mf.W("picture", name + "图", 2, 2, 56, 56,
             extra=[mf.prop("pixmap", f"<pixmap>:/items/{item}.png</pixmap>")])])


def strip_page(mf, shape, k):
    made = load_recipes()
    own = BASIC[k]
    kids = []
    for r, other in enumerate(BASIC):
        y = 24 + 62 * r
        result = made[(own, other)]
        row = f"页{k + 1}行{r + 1}"
        kids += [
            item_box(mf, f"图片框_{row}_基础", 35, y, own),
            mf.W("tlabel", f"透明标签_{row}_加", 88, y - 6, 72, 72, text="+",
                 extra=[mf.prop("alignment", "<set>Qt::AlignCenter</set>")]),
            item_box(mf, f"图片框_{row}_配件", 156, y, other),
            mf.W("tlabel", f"透明标签_{row}_等", 210, y - 6, 72, 72, text="=",
                 extra=[mf.prop("alignment", "<set>Qt::AlignCenter</set>")]),
            item_box(mf, f"图片框_{row}_成品", 275, y, result),
            mf.W("tlabel", f"透明标签_{row}_效果", 344, y + 6, 224, 48,
                 text=f"{result}：{EFFECTS[result]}",
                 extra=[mf.prop("wordWrap", "<bool>true</bool>")]),
        ]
    return mf.W("shape", shape, -32, -22, 580, 600, children=kids)


def write_qrc():
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">', '  <qresource prefix="/">']
    for f in sorted(os.listdir(os.path.join(ROOT, "assets", "panels"))):
        lines.append(f"    <file>panels/{f}</file>")
    for folder, alias in (("hero", "portraits"), ("equipment", "items")):
        for f in sorted(os.listdir(os.path.join(ROOT, "sample", folder))):
            lines.append(f'    <file alias="{alias}/{f}">../sample/{folder}/{f}</file>')
    lines += ["  </qresource>", "</RCC>", ""]
    with open(os.path.join(ROOT, "assets", "panels.qrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
