#!/usr/bin/python3
# Outside reader for the tests: what python3-dbfread sees in tables we wrote.
#   dbf_read.py fields FOLDER  -> "relative/path<TAB>NAME<TAB>TYPE<TAB>LENGTH<TAB>DECIMALS" for every .dbf below FOLDER
#   dbf_read.py records FILE   -> one JSON object per record (dates as yyyy-mm-dd)
import json
import os
import sys

from dbfread import DBF


def fields(folder):
    for root, _dirs, files in sorted(os.walk(folder)):
        for name in sorted(files):
            if not name.lower().endswith('.dbf'):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)[:-4]
            table = DBF(path, encoding='cp1251', load=False)
            for f in table.fields:
                print('\t'.join([rel, f.name, f.type, str(f.length), str(f.decimal_count)]))


def records(path):
    for rec in DBF(path, encoding='cp1251', char_decode_errors='strict'):
        print(json.dumps(dict(rec), default=str, ensure_ascii=False))


{'fields': fields, 'records': records}[sys.argv[1]](sys.argv[2])
