# Grouped sum of SUMZ by NBAL with python3-dbfread, as the engine's grouped scan benchmark does.
import sys, dbfread
totals = {}
for r in dbfread.DBF(sys.argv[1], encoding='cp1251'):
    totals[r['NBAL']] = totals.get(r['NBAL'], 0) + (r['SUMZ'] or 0)
print(len(totals), round(sum(totals.values()), 2))
