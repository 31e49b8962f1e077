"""Writes a small previous edition, AmbrivoIV.mdb, as the Jet 4 file the previous edition kept: its nine
tables with the column types it used, rows whose codes the demo data already has (some in another letter
case), rows repeated inside a table, a code-table row without a code, a customer whose name is longer than
the new name column, an empty table of zones, and the depot "DEP" that the demo data already has.

    python3 jet_edition.py <output.mdb> <a Jet 4 file whose first page is taken>
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from jetwrite import Table, write  # noqa: E402

TEXT = 'TEXT'


def text(name, size=50):
    return (name, TEXT, size)


def of(kind, name):
    return (name, kind, 0)


TABLES = [
    Table('Agenti',
          [text('CodiceAgente', 10), text('RagioneSociale'), text('Indirizzo1'), text('Indirizzo2'),
           text('Telefono', 20), text('Fax', 20), text('PartitaIVA', 11), text('CodiceFiscale', 16), text('email'),
           text('http'), of('DOUBLE', 'Provvigione'), of('MEMO', 'Note'), text('Zona', 5)],
          [['AG20', 'Neri Paolo', 'Via Manzoni 3 - MILANO', 'Casella Postale 12', '02 4455667', '02 4455668',
            '01234567890', 'NRIPLA60A01F205X', 'p.neri@example.it', 'www.neri.example.it', 4.5, 'Zona Lodi', 'MI'],
           ['ag01', 'Rossi Giovanni (vecchio)', None, None, None, None, None, None, None, None, 5.0, None, None],
           ['AG21', 'Galli Sara', None, None, None, None, None, None, None, None, None, None, None]]),
    Table('Articoli',
          [text('CodiceArticolo', 20), text('Descrizione'), of('MONEY', 'Prezzo1'), of('MONEY', 'Euro1'),
           of('MONEY', 'PrezzoDiAcquisto'), of('MONEY', 'PrezzoDiAcquistoEuro'), of('LONG', 'ScortaMinima'),
           of('LONG', 'ScortaMassima'), of('MEMO', 'Note'), of('MONEY', 'Prezzo2')],
          [['TUBO20', 'Tubo corrugato 20 mm', 1936.0, 1.0, 968.0, 0.5, 10, 200, 'Rotoli da 50 m', 2500.0],
           ['cav2.5', 'Cavo doppione', 1.0, 1.0, 1.0, 1.0, 1, 1, None, None],
           ['SCAT503', 'Scatola 503', 3873.0, 2.0, None, None, None, None, None, None]]),
    Table('clienti',
          [text('CodiceCliente', 10), text('RagioneSociale', 255), text('Indirizzo1'), text('Indirizzo2'),
           text('Telefono', 20), text('Fax', 20), text('PartitaIVA', 11), text('CodiceFiscale', 16),
           text('Contatto'), text('email'), text('http'), of('DOUBLE', 'ScontoPercentuale'), of('MONEY', 'Fido'),
           of('DOUBLE', 'Provvigione'), text('Esenzione'), of('BOOL', 'EsenteDaIVA'), of('MEMO', 'Note'),
           text('Citta')],
          [['C100', 'Ottica Lombarda S.r.l.', 'Via Dante 5', 'Magazzino Via Volta 2', '02 5551234', '02 5551235',
            '01234567891', '01234567891', 'Sig. Riva', 'info@ottica.example.it', 'www.ottica.example.it', 5.0,
            10000.0, 2.5, 'Art. 8 c.1', True, 'Cliente storico', 'MILANO'],
           ['C101', 'Rossi Anna', 'Via Roma 1', None, '039 111222', None, None, 'RSSNNA80A41F704Y', None, None, None,
            0.0, 0.0, 0.0, None, False, None, 'MONZA'],
           ['c100', 'Doppione di Ottica Lombarda', None, None, None, None, None, None, None, None, None, None, None,
            None, None, False, None, None],
           ['C001', 'Brambilla (vecchio)', None, None, None, None, None, None, None, None, None, None, None, None,
            None, False, None, None],
           ['C102', 'N' * 201, None, None, None, None, None, None, None, None, None, None, None, None, None, False,
            None, None]]),
    Table('Depositi',
          [text('CodiceDeposito', 5), text('Indirizzo1'), text('Telefono', 20), text('Fax', 20), text('Contatto')],
          [['DEP', 'Via Vecchia 1', None, None, None],
           ['MAG2', 'Via Milano 1 - LISSONE', '039 222', '039 223', 'Sig. Bianchi']]),
    Table('fornitori',
          [text('CodiceFornitore', 10), text('RagioneSociale'), text('Indirizzo1'), text('Indirizzo2'),
           text('Telefono', 20), text('Fax', 20), text('Contatto'), text('PartitaIVA', 11),
           text('CodiceFiscale', 16), text('email'), text('http'), of('MEMO', 'Note')],
          [['F100', 'Cavi Padani S.p.A.', 'Via Emilia 100', None, '0523 111', '0523 112', 'Uff. Acquisti',
            '09988776655', '09988776655', 'ordini@cavipadani.example.it', None, 'Consegna in 5 giorni']]),
    Table('IVA', [text('CodiceIVA', 5), text('Descrizione'), of('DOUBLE', 'Aliquota')],
          [['22', 'Doppione 22%', 22.0], ['19', 'Aliquota 19%', 19.0], [None, 'Senza codice', 0.0]]),
    Table('SettoriMerceologici', [text('ID', 5), text('SettoreMerceologico')],
          [['ele', 'Doppione'], ['IDR', 'Idraulica']]),
    Table('UnitaDiMisura', [text('Breve', 5), text('Descrizione')],
          [['PZ', 'Doppione'], ['RT', 'Rotoli'], ['KM', 'Chilometri']]),
    Table('zone', [text('ID', 5), text('Zona')], []),
]

if __name__ == '__main__':
    write(sys.argv[1], TABLES, sys.argv[2])
