"""Writes small Jet 4 (4 KiB pages) database files, for tests of a reader of Jet files: written from the
format notes of mdbtools (HACKING.md, libmdb's table.c/data.c/write.c). No indexes, no long-value pages: one
table-definition page per table, rows on plain data pages, memos inline. Page 0 (version, code page) is taken
from an existing Jet 4 file, e.g. tests/settings/jet/jet4-numeric.mdb.

    from jetwrite import Table, write
    write('out.mdb', [Table('clienti', [('CodiceCliente', 'TEXT', 10), ('Fido', 'MONEY', 0)],
                            [['C001', 1000.0], ['C002', None]])], 'tests/settings/jet/jet4-numeric.mdb')

Column types: 'BOOL', 'BYTE', 'INT', 'LONG', 'MONEY', 'SINGLE', 'DOUBLE', 'DATE', 'TEXT' (size in characters),
'MEMO'. mdb-tables / mdb-export (mdbtools) read the result back; 100,000 rows take about a second.
"""
import struct

PG = 4096
T = {'BOOL': 0x01, 'BYTE': 0x02, 'INT': 0x03, 'LONG': 0x04, 'MONEY': 0x05, 'SINGLE': 0x06,
     'DOUBLE': 0x07, 'DATE': 0x08, 'TEXT': 0x0A, 'OLE': 0x0B, 'MEMO': 0x0C}
FIXED = {'BOOL': 0, 'BYTE': 1, 'INT': 2, 'LONG': 4, 'MONEY': 8, 'SINGLE': 4, 'DOUBLE': 8, 'DATE': 8}


def rc4(key, data):
    S = list(range(256)); j = 0
    for i in range(256):
        j = (j + S[i] + key[i % len(key)]) & 255; S[i], S[j] = S[j], S[i]
    i = j = 0; out = bytearray()
    for b in data:
        i = (i + 1) & 255; j = (j + S[i]) & 255; S[i], S[j] = S[j], S[i]
        out.append(b ^ S[(S[i] + S[j]) & 255])
    return bytes(out)


def ucs2(s):
    return s.encode('utf-16-le')


class Table:
    def __init__(self, name, cols, rows, system=False):
        self.name, self.cols, self.rows, self.system = name, cols, rows, system


def encode_value(typ, v):
    if typ == 'BYTE': return struct.pack('<B', v)
    if typ == 'INT': return struct.pack('<h', v)
    if typ == 'LONG': return struct.pack('<I', v & 0xFFFFFFFF)
    if typ == 'MONEY': return struct.pack('<q', int(round(v * 10000)))
    if typ == 'SINGLE': return struct.pack('<f', v)
    if typ in ('DOUBLE', 'DATE'): return struct.pack('<d', v)
    if typ == 'TEXT': return ucs2(v)
    if typ == 'MEMO':
        data = ucs2(v)
        return struct.pack('<III', len(data) | 0x80000000, 0, 0) + data
    if typ == 'OLE': return b''
    raise ValueError(typ)


def layout(cols):
    """col_num, var index and fixed offset of each column"""
    out = []; fixed_off = 0; var_i = 0
    for n, (name, typ, size) in enumerate(cols):
        if typ in FIXED:
            out.append((n, None, fixed_off)); fixed_off += FIXED[typ]
        else:
            out.append((n, var_i, 0)); var_i += 1
    return out, fixed_off, var_i


def pack_row(cols, values):
    lay, fixed_len, nvar = layout(cols)
    n = len(cols)
    buf = bytearray(struct.pack('<H', n)) + bytearray(fixed_len)
    mask = bytearray((n + 7) // 8)
    var_offsets = []
    for (name, typ, size), (cn, vi, fo), v in zip(cols, lay, values):
        if typ == 'BOOL':
            if v: mask[cn // 8] |= 1 << (cn % 8)
            continue
        if v is None:
            continue
        mask[cn // 8] |= 1 << (cn % 8)
        if typ in FIXED:
            data = encode_value(typ, v)
            buf[2 + fo:2 + fo + len(data)] = data
    if nvar:
        for (name, typ, size), (cn, vi, fo), v in zip(cols, lay, values):
            if vi is None: continue
            var_offsets.append(len(buf))
            if v is not None:
                buf += encode_value(typ, v)
        eod = len(buf)
        buf += struct.pack('<H', eod)
        for off in reversed(var_offsets):
            buf += struct.pack('<H', off)
        buf += struct.pack('<H', nvar)
    buf += mask
    return bytes(buf)


def data_page(tdef_pg, rows):
    p = bytearray(PG)
    p[0] = 0x01; p[1] = 0x01
    struct.pack_into('<I', p, 4, tdef_pg)
    struct.pack_into('<H', p, 12, len(rows))
    end = PG
    for i, r in enumerate(rows):
        start = end - len(r)
        p[start:end] = r
        struct.pack_into('<H', p, 14 + 2 * i, start)
        end = start
    free = end - (14 + 2 * len(rows))
    assert free >= 0, 'page overflow'
    struct.pack_into('<H', p, 2, free)
    return p


def split_rows(rows, room=PG - 14 - 64):
    """group packed rows so that each group fits a page"""
    groups = [[]]; used = 0
    for r in rows:
        if groups[-1] and used + len(r) + 2 > room:
            groups.append([]); used = 0
        groups[-1].append(r); used += len(r) + 2
    return groups


def tdef_page(table, num_rows, usage_pg_row, free_pg_row):
    cols = table.cols
    lay, fixed_len, nvar = layout(cols)
    p = bytearray(PG)
    p[0] = 0x02; p[1] = 0x01
    struct.pack_into('<I', p, 4, 0)               # next tdef page
    struct.pack_into('<I', p, 16, num_rows)
    p[40] = 0x53 if table.system else 0x4E
    struct.pack_into('<H', p, 41, len(cols))      # max cols
    struct.pack_into('<H', p, 43, nvar)
    struct.pack_into('<H', p, 45, len(cols))
    struct.pack_into('<I', p, 47, 0)              # logical indexes
    struct.pack_into('<I', p, 51, 0)              # real indexes
    struct.pack_into('<I', p, 55, usage_pg_row)
    struct.pack_into('<I', p, 59, free_pg_row)
    pos = 63
    for (name, typ, size), (cn, vi, fo) in zip(cols, lay):
        e = bytearray(25)
        e[0] = T[typ]
        struct.pack_into('<H', e, 5, cn)
        struct.pack_into('<H', e, 7, vi if vi is not None else 0)
        struct.pack_into('<H', e, 9, cn)
        if typ in ('TEXT', 'MEMO'):
            struct.pack_into('<H', e, 11, 0x409)      # general sort order
        e[15] = (0x01 if typ in FIXED else 0) | 0x02
        struct.pack_into('<H', e, 21, fo if vi is None else 0)
        if typ == 'TEXT': csize = size * 2
        elif typ in FIXED: csize = FIXED[typ]
        else: csize = 0
        struct.pack_into('<H', e, 23, csize)
        p[pos:pos + 25] = e; pos += 25
    for name, typ, size in cols:
        nm = ucs2(name)
        struct.pack_into('<H', p, pos, len(nm)); pos += 2
        p[pos:pos + len(nm)] = nm; pos += len(nm)
    struct.pack_into('<H', p, pos, 0xFFFF); pos += 2
    struct.pack_into('<I', p, 8, pos - 8)         # tdef_len
    struct.pack_into('<H', p, 2, PG - pos - 8)
    assert pos < PG
    return p


def usage_map(pages, total):
    """inline usage map (type 0) over pages 0 up to the last one in use: short maps leave room on the map page
    for a large table's (up to some 30,000 pages)"""
    nbytes = (max(pages) + 8) // 8 if pages else 1
    bm = bytearray(nbytes)
    for pg in pages:
        bm[pg // 8] |= 1 << (pg % 8)
    return bytes([0]) + struct.pack('<I', 0) + bytes(bm)


CATALOG_COLS = [('Id', 'LONG', 0), ('ParentId', 'LONG', 0), ('Name', 'TEXT', 128), ('Owner', 'BYTE', 0),
                ('Type', 'INT', 0), ('DateCreate', 'DATE', 0), ('DateUpdate', 'DATE', 0),
                ('Flags', 'LONG', 0), ('LvProp', 'OLE', 0)]


def write(path, tables, header_from):
    """tables: list of Table; header_from: a Jet 4 file whose page 0 is reused (version, code page)."""
    head = bytearray(open(header_from, 'rb').read(PG))
    clear = bytearray(rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), bytes(head[0x18:0x18 + 128])))
    assert head[0x14] == 1 and struct.unpack_from('<I', clear, 0x3e - 0x18)[0] == 0, 'need an unencrypted Jet 4 header'
    # plan pages: 0 header, 1 map page, 2 catalog tdef, then catalog data, then per table tdef + data
    plan = []  # (kind, table_index)
    pages = {}
    next_pg = 3
    packed = []
    for t in tables:
        rows = [pack_row(t.cols, r) for r in t.rows]
        groups = split_rows(rows) if rows else []
        packed.append(groups)
    # user tables first get their page numbers, so that the catalog can name them
    cat_rows_est = len(tables) + 1
    cat_groups_n = 1
    tdef_pg = {}
    pg = 3 + cat_groups_n
    data_pgs = {}
    for i, t in enumerate(tables):
        tdef_pg[i] = pg; pg += 1
        data_pgs[i] = list(range(pg, pg + len(packed[i]))); pg += len(packed[i])
    total = pg
    # catalog rows
    date = 44927.5   # 1 Jan 2023, noon
    cat = [[2, 0, 'MSysObjects', None, 1, date, date, 0x80000002, None]]
    for i, t in enumerate(tables):
        cat.append([tdef_pg[i], 0, t.name, None, 1, date, date, 0x80000002 if t.system else 0, None])
    cat_packed = [pack_row(CATALOG_COLS, r) for r in cat]
    cat_groups = split_rows(cat_packed)
    assert len(cat_groups) == cat_groups_n
    # map rows on page 1: for each table (catalog first) a usage map and a free map
    map_rows = []
    all_data = [[3]] + [data_pgs[i] for i in range(len(tables))]
    for dp in all_data:
        map_rows.append(usage_map(dp, total))
        map_rows.append(usage_map([], total))
    assert len(map_rows) < 200
    out = bytearray(PG * total)
    out[0:PG] = head
    mp = data_page(0, map_rows); mp[0] = 0x01
    out[PG:2 * PG] = mp

    def pgrow(k):
        return (1 << 8) | k
    cat_t = Table('MSysObjects', CATALOG_COLS, cat, system=True)
    out[2 * PG:3 * PG] = tdef_page(cat_t, len(cat), pgrow(0), pgrow(1))
    out[3 * PG:4 * PG] = data_page(2, cat_groups[0])
    for i, t in enumerate(tables):
        out[tdef_pg[i] * PG:(tdef_pg[i] + 1) * PG] = tdef_page(t, len(t.rows), pgrow(2 + 2 * i), pgrow(3 + 2 * i))
        for g, dpg in zip(packed[i], data_pgs[i]):
            out[dpg * PG:(dpg + 1) * PG] = data_page(tdef_pg[i], g)
    open(path, 'wb').write(out)
    return total
