# Appends N records of the 90-field payment layout with python3-dbf, as BM_Append does with the engine.
# python3-dbf writes dBase III only, and its numbers are at most 19 wide: F becomes N(19,4), S N(6,0).
# Usage: pydbf_append.py TABLE.dbf LAYOUT ROWS  (LAYOUT: "NAME:C10 SUMZ:F KV:S D1:D ...")
import sys, datetime, dbf

fields = []
for item in sys.argv[2].split():
    name, t = item.split(':')
    fields.append(name + {'F': ' N(19,4)', 'S': ' N(6,0)', 'D': ' D'}.get(t, ' C(%s)' % t[1:]))
table = dbf.Table(sys.argv[1], '; '.join(fields), dbf_type='db3', codepage='cp1251')
table.open(dbf.READ_WRITE)
for i in range(int(sys.argv[3])):
    table.append({'n': str(i), 'nmpol': 'ООО "Ромашка"', 'sumz': 1000.5 + i, 'd3': datetime.date(2024, 3, 1 + i % 28)})
table.close()
