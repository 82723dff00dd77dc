#!/usr/bin/env python3
"""Writes forms/main.ui and forms/recipe_strip.ui.

The forms are ordinary Qt Designer files and may be edited in Designer; this
script is how they were first laid out, so that the many fixed positions of
the overlay stay in one readable table. Run it again only to start over.
"""
import os
import sys
from xml.sax.saxutils import escape

import forms_traits

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# Kinds of control and the Qt class that stands for each.
CLASSES = {
    "picture": "QLabel",      # picture box; panels hold children
    "label": "QLabel",
    "tlabel": "QLabel",       # transparent label: no background of its own
    "shape": "QFrame",
    "pbutton": "QPushButton", # picture button, two faces by style sheet
    "button": "QPushButton",
    "edit": "QLineEdit",
    "combo": "QComboBox",
    "checklist": "QListWidget",
    "tabs": "QTabWidget",
    "page": "QWidget",
}


class W:
    def __init__(self, kind, name, x, y, w, h, visible=True, text=None, role=None,
                 children=None, extra=None, title=None):
        self.kind, self.name = kind, name
        self.x, self.y, self.w, self.h = x, y, w, h
        self.visible, self.text, self.role = visible, text, role
        self.children = children or []
        self.extra = extra or []
        self.title = title


def prop(name, inner, stdset=True):
    s = '' if stdset else ' stdset="0"'
    return f'<property name="{name}"{s}>{inner}</property>'


def string(text):
    return f"<string>{escape(text)}</string>"


def render(w, indent):
    pad = " " * indent
    out = [f'{pad}<widget class="{CLASSES[w.kind]}" name="{escape(w.name)}">']
    if w.title is not None:
        out.append(f'{pad} <attribute name="title">{string(w.title)}</attribute>')
    if w.kind != "page":
        out.append(f"{pad} " + prop("geometry",
            f"<rect><x>{w.x}</x><y>{w.y}</y><width>{w.w}</width><height>{w.h}</height></rect>"))
    if not w.visible:
        out.append(f"{pad} " + prop("visible", "<bool>false</bool>"))
    if w.text is not None:
        out.append(f"{pad} " + prop("text", string(w.text)))
    if w.kind in ("label", "tlabel", "picture") and w.text is not None and "\n" in w.text:
        out.append(f"{pad} " + prop("alignment", "<set>Qt::AlignLeft|Qt::AlignTop</set>"))
        out.append(f"{pad} " + prop("wordWrap", "<bool>true</bool>"))
    if w.kind == "picture" and not w.children:
        out.append(f"{pad} " + prop("scaledContents", "<bool>true</bool>"))
    if w.kind == "shape":
        out.append(f"{pad} " + prop("frameShape", "<enum>QFrame::Box</enum>"))
    if w.role:
        out.append(f"{pad} " + prop("kelvaneRole", string(w.role), stdset=False))
    for e in w.extra:
        out.append(f"{pad} {e}")
    for c in w.children:
        out.extend(render(c, indent + 1))
    out.append(f"{pad}</widget>")
    return out


STYLE = """
*[kelvaneRole="bar"] { background-color: #161b24; }
*[kelvaneRole="panel"] { background-color: #1f2633; color: #e8e8e8; border: 1px solid #3a4458; }
*[kelvaneRole="slot"] { background-color: #2b3344; }
*[kelvaneRole="panel"] QLabel, *[kelvaneRole="panel"] QCheckBox { color: #e8e8e8; border: none; }
QLabel#标签14, QLabel#标签15, QLabel#标签_移动 { color: #ffffff; background-color: #161b24; }
QLabel#透明标签270, QLabel#透明标签271 { font-size: 11px; }
"""


def form(root_name, w, h, title, children, style=None):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<ui version="4.0">',
             f" <class>{escape(root_name)}</class>",
             f' <widget class="QWidget" name="{escape(root_name)}">',
             "  " + prop("geometry", f"<rect><x>0</x><y>0</y><width>{w}</width><height>{h}</height></rect>"),
             "  " + prop("windowTitle", string(title))]
    if style:
        lines.append("  " + prop("styleSheet", string(style.strip())))
    for c in children:
        lines.extend(render(c, 2))
    lines += [" </widget>", " <resources/>", " <connections/>", "</ui>", ""]
    return "\n".join(lines)


# ---------------------------------------------------------------- main window

def top_bar():
    faces = ["种族", "职业", "阵容", "赌狗", "装备", "无偿赞助", "关闭助手"]
    kids = []
    for i in range(7):
        n = i + 1
        sheet = (f"QPushButton {{ border-image: url(:/faces/button{n}.png); border: none; }}"
                 f" QPushButton:pressed {{ border-image: url(:/faces/button{n}_down.png); }}")
        kids.append(W("pbutton", f"图形按钮{n}", 72 * i, 0, 72, 24,
                      extra=[prop("styleSheet", string(sheet)),
                             prop("toolTip", string(faces[i])),
                             prop("flat", "<bool>true</bool>")]))
    kids.append(W("label", "标签14", 503, 0, 111, 24, text="当前在线：0人"))
    return W("picture", "图片框2", -6, 0, 734, 32, role="bar", children=kids)


def gamble_panel():
    help_text = "\n".join(["开启自动D牌", "由软件自动D牌，自动拿牌，无需玩家操作，不保留金钱。", "",
                           "开启自动拿牌", "当商店出现玩家需要的牌时才会拿牌，D牌由玩家手动完成。", "",
                           "开启阵容拿牌", "根据选择的阵容拿牌，无需手动单个选择。"])
    key_text = "\n".join(["自动D牌快捷键", "F5", "", "自动拿牌快捷键", "F6", "",
                          "阵容拿牌快捷键", "F7"])
    return W("picture", "图片框_赌狗", 0, 24, 360, 488, visible=False, role="panel", children=[
        W("checklist", "选择列表框1", 4, 5, 192, 476),
        W("button", "按钮_自动D牌", 208, 8, 128, 40, text="开启自动D牌"),
        W("button", "按钮_自动拿牌", 208, 56, 128, 40, text="开启自动拿牌"),
        W("button", "按钮_阵容拿牌", 208, 104, 128, 40, text="开启阵容拿牌"),
        W("button", "按钮_清空选中牌", 208, 152, 128, 40, text="清空选中牌"),
        W("tlabel", "透明标签270", 204, 192, 152, 160, text=help_text),
        W("tlabel", "透明标签271", 203, 352, 144, 144, text=key_text),
    ])


def lineup_panel():
    kids = [
        W("combo", "组合框1", 16, 12, 300, 26),
        W("button", "按钮1", 332, 10, 164, 30, text="添加本地阵容"),
        W("tlabel", "标签_主C标题", 16, 52, 120, 18, text="主C及装备"),
        W("tlabel", "标签_副C标题", 264, 52, 120, 18, text="副C及装备"),
        W("tlabel", "标签_挂件标题", 16, 250, 120, 18, text="挂件"),
    ]
    # Carries with their three items: a 72 x 72 portrait, three 50 x 50 items.
    for side, left in (("主C", 16), ("副C", 264)):
        kids.append(W("picture", f"图片框_{side}", left, 74, 72, 72, role="slot"))
        kids.append(W("tlabel", f"透明标签_{side}", left, 150, 72, 20, text="-"))
        for k in range(3):
            x = left + 80 + 56 * k
            kids.append(W("picture", f"图片框_{side}{k + 1}", x, 84, 50, 50, role="slot"))
            kids.append(W("tlabel", f"透明标签_{side}{k + 1}", x - 3, 150, 56, 20, text="-"))
    for i in range(6):
        x = 16 + 82 * i
        kids.append(W("picture", f"图片框_挂件{i + 1}", x, 272, 72, 72, role="slot"))
        kids.append(W("tlabel", f"透明标签_挂件{i + 1}", x, 348, 72, 20, text="-"))
    return W("picture", "图片框_阵容推荐", 16, 25, 512, 455, visible=False, role="panel",
             children=kids)


def add_panel():
    kids = [W("label", "标签_阵容名称", 16, 14, 110, 24, text="输入阵容名称："),
            W("edit", "编辑框2", 130, 14, 220, 24)]
    champions = [("组合框_主C", "图片框_主c7", "主C位置"), ("组合框_副C", "图片框_副c4", "副C位置")]
    numerals = "一二三四五六"
    for i in range(6):
        champions.append((f"组合框{i + 1}号", f"图片框{i + 1}号", f"{numerals[i]}号挂件"))
    for row, (combo, pic, caption) in enumerate(champions):
        y = 52 + 42 * row
        kids.append(W("label", f"标签_{combo[3:]}", 16, y, 72, 24, text=caption))
        kids.append(W("combo", combo, 92, y, 150, 24))
        kids.append(W("picture", pic, 248, y - 5, 34, 34, role="slot"))
    items = [("组合框_主C1", "图片框29"), ("组合框_主C2", "图片框28"), ("组合框_主C3", "图片框27"),
             ("组合框_副C1", "图片框26"), ("组合框_副C2", "图片框25"), ("组合框_副C3", "图片框30")]
    kids.append(W("label", "标签_主C装备栏", 304, 52, 120, 24, text="主C装备栏"))
    kids.append(W("label", "标签_副C装备栏", 304, 202, 120, 24, text="副C装备栏"))
    for k, (combo, pic) in enumerate(items):
        y = 84 + 36 * k if k < 3 else 234 + 36 * (k - 3)
        kids.append(W("combo", combo, 304, y, 180, 24))
        kids.append(W("picture", pic, 492, y - 3, 30, 30, role="slot"))
    kids.append(W("button", "按钮4", 304, 360, 120, 32, text="添加阵容"))
    kids.append(W("button", "按钮3", 432, 360, 136, 32, text="关闭本地添加阵容"))
    return W("shape", "外形框_本地阵容", 920, 96, 579, 414, visible=False, role="panel",
             children=kids)


def odds_strip():
    head = "   1费     2费     3费     4费     5费"
    kids = [W("tlabel", "透明标签_卡牌几率", 10, 6, 312, 16, text=head)]
    for k, x in enumerate((34, 96, 160, 224, 288)):
        kids.append(W("tlabel", f"透明标签_{k + 1}费", x, 22, 24, 16, text="-"))
    return W("picture", "图片框_卡池概率", 406, 874, 338, 40, visible=False, role="panel",
             children=kids)


# The nine recipe panels: a panel's item plus the basic item of a column makes
# the result under it; the panel's own item is implied by the panel showing.
RECIPE_PANELS = {"外形框_大剑": "暴风之剑", "外形框_反曲之弓": "反曲之弓", "外形框_锁子甲": "锁子甲",
                 "外形框_女神泪滴": "女神之泪", "外形框_负极斗篷": "负极斗篷", "外形框_巨人腰带": "巨人腰带",
                 "外形框_金铲铲": "金铲铲", "外形框_拳套": "拳套", "外形框_无用大棒": "无用大棒"}
RECIPE_COLUMNS = ["暴风之剑", "反曲之弓", "无用大棒", "女神之泪", "锁子甲", "负极斗篷", "巨人腰带",
                  "金铲铲", "拳套"]


def recipe_panel(name, made):
    item = RECIPE_PANELS[name]
    signs = (14, 77, 140, 204, 268, 332, 396, 462, 526)
    basics = (8, 72, 135, 200, 264, 328, 392, 456, 520)
    results = (8, 72, 136, 200, 264, 328, 392, 456, 520)

    def icon(box, x, y, picture):
        return W("picture", box, x, y, 50, 50,
                 extra=[prop("pixmap", f"<pixmap>:/items/{picture}.png</pixmap>")])
    kids = []
    for k, column in enumerate(RECIPE_COLUMNS):
        kids.append(W("tlabel", f"{name}_加号{k + 1}", signs[k], 1, 40, 24, text="+"))
        kids.append(icon(f"{name}_基础{k + 1}", basics[k], 28, column))
        kids.append(W("tlabel", f"{name}_等号{k + 1}", signs[k], 77, 40, 24, text="="))
        kids.append(icon(f"{name}_合成{k + 1}", results[k], 100, made[(item, column)]))
    return W("shape", name, 658, 720, 582, 152, visible=False, role="panel", children=kids)


def main_form():
    recipes = ["外形框_拳套", "外形框_金铲铲", "外形框_巨人腰带", "外形框_负极斗篷", "外形框_锁子甲",
               "外形框_女神泪滴", "外形框_无用大棒", "外形框_反曲之弓", "外形框_大剑"]
    children = [
        top_bar(),
        W("label", "标签15", 608, 0, 120, 24, text="助手被使用：0人次"),
        W("label", "标签_移动", 0, 1056, 40, 24, text="点我移动窗口",
          extra=[prop("toolTip", string("点我移动窗口"))]),
        gamble_panel(),
        lineup_panel(),
        forms_traits.class_panel(sys.modules[__name__]),
        forms_traits.origin_panel(sys.modules[__name__]),
        forms_traits.support_panel(sys.modules[__name__]),
        add_panel(),
    ]
    made = forms_traits.load_recipes()
    children += [recipe_panel(n, made) for n in recipes]
    children += [odds_strip(),
                 W("edit", "编辑框1", 416, 576, 432, 24, visible=False)]
    return form("MainWindow", 1920, 1080, "Kelvane", children, STYLE)


# ------------------------------------------------------------ the strip window

def strip_form():
    icons = [("图片框17", "图片框18"), ("图片框3", "图片框4"), ("图片框1", "图片框2"),
             ("图片框5", "图片框6"), ("图片框15", "图片框16"), ("图片框13", "图片框14"),
             ("图片框7", "图片框8"), ("图片框11", "图片框12"), ("图片框9", "图片框10")]
    children = []
    for k, (holder, icon) in enumerate(icons):
        ix = 3 if k == 8 else 2
        children.append(W("picture", holder, 61 * k, -1, 60, 60, role="slot", children=[
            W("picture", icon, ix, 2, 56, 56, extra=[
                prop("pixmap", f"<pixmap>:/items/{forms_traits.BASIC[k]}.png</pixmap>")])]))
    shapes = ["外形框2", "外形框1"] + [f"外形框{n}" for n in range(3, 10)]
    pages = []
    for p in range(10):
        kids = [forms_traits.strip_page(sys.modules[__name__], shapes[p], p)] if p < 9 else []
        pages.append(W("page", f"页{p + 1}", 0, 0, 0, 0, title=str(p + 1), children=kids))
    children.append(W("tabs", "选择夹1", -2, 59, 552, 600, children=pages,
                      extra=[prop("currentIndex", "<number>9</number>")]))
    return form("RecipeStripWindow", 547, 620, "", children)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "forms")
    with open(os.path.join(out, "main.ui"), "w", encoding="utf-8") as f:
        f.write(main_form())
    with open(os.path.join(out, "recipe_strip.ui"), "w", encoding="utf-8") as f:
        f.write(strip_form())
    forms_traits.write_qrc()


if __name__ == "__main__":
    main()
