"""Writes the previous edition's Jet 4 file with 100,000 customers (or as many as told) for the import's
benchmark: the same rows as the benchmark's SQLite edition (codes B000001 on).

    python3 jet_customers.py <output.mdb> <a Jet 4 file whose first page is taken> [customers]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from jetwrite import Table, write  # noqa: E402

CUSTOMERS = 100000

COLUMNS = [('CodiceCliente', 'TEXT', 10), ('RagioneSociale', 'TEXT', 50), ('Indirizzo1', 'TEXT', 50),
           ('Indirizzo2', 'TEXT', 50), ('Telefono', 'TEXT', 20), ('Fax', 'TEXT', 20), ('PartitaIVA', 'TEXT', 11),
           ('CodiceFiscale', 'TEXT', 16), ('Contatto', 'TEXT', 50), ('email', 'TEXT', 50), ('http', 'TEXT', 50),
           ('ScontoPercentuale', 'DOUBLE', 0), ('Fido', 'MONEY', 0), ('Provvigione', 'DOUBLE', 0),
           ('Esenzione', 'TEXT', 50), ('EsenteDaIVA', 'BOOL', 0), ('Note', 'MEMO', 0), ('Citta', 'TEXT', 50),
           ('CAP', 'TEXT', 5)]


def customer(i):
    vat = '%011d' % (10000000000 + i)
    return ['B%06d' % i, 'Cliente di prova numero %d S.r.l.' % i, 'Via Garibaldi %d' % (i % 300 + 1),
            'Magazzino Via Volta %d' % (i % 90) if i % 4 == 0 else None, '02 %d' % (5000000 + i), None, vat, vat,
            'Sig. Rossi', 'cliente%d@example.it' % i, None, float(i % 10), float(1000 * (i % 50)), 2.5,
            'Art. 8 c.1' if i % 20 == 0 else None, i % 20 == 0,
            'Cliente importato dalla versione precedente' if i % 7 == 0 else None, 'MILANO', '20100']


if __name__ == '__main__':
    customers = int(sys.argv[3]) if len(sys.argv) > 3 else CUSTOMERS
    write(sys.argv[1], [Table('clienti', COLUMNS, [customer(i) for i in range(1, customers + 1)])], sys.argv[2])
