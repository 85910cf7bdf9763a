# Outside check of our .xlsx files: prints what openpyxl reads from a workbook as JSON.
import json
import sys

import openpyxl


def color(c):
    if c is None or c.type != "rgb" or not isinstance(c.rgb, str):
        return None
    return c.rgb[-6:]


def dump(path):
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    out = []
    for ws in formulas.worksheets:
        wv = values[ws.title]
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                v = wv[c.coordinate].value
                d = {"v": v.isoformat() if hasattr(v, "isoformat") else v, "fmt": c.number_format,
                     "bold": bool(c.font.b), "italic": bool(c.font.i), "size": c.font.sz,
                     "color": color(c.font.color), "wrap": bool(c.alignment.wrap_text),
                     "h": c.alignment.horizontal,
                     "border": [c.border.left.style, c.border.right.style, c.border.top.style, c.border.bottom.style]}
                if c.fill is not None and c.fill.fill_type == "solid":
                    d["fill"] = color(c.fill.fgColor)
                if isinstance(c.value, str) and c.value.startswith("="):
                    d["f"] = c.value
                if c.comment is not None:
                    d["comment"] = c.comment.text
                cells[c.coordinate] = d
        out.append({
            "name": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
            "hiddenColumns": sorted(k for k, v in ws.column_dimensions.items() if v.hidden),
            "columnLevels": {k: v.outline_level for k, v in ws.column_dimensions.items() if v.outline_level},
            "rowLevels": {str(k): v.outline_level for k, v in ws.row_dimensions.items() if v.outline_level},
            "hiddenRows": sorted(k for k, v in ws.row_dimensions.items() if v.hidden),
            "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.customHeight},
            "printTitles": ws.print_title_rows,
        })
    return out


json.dump(dump(sys.argv[1]), sys.stdout, ensure_ascii=False)
