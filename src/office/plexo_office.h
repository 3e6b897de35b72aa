/* The office module's interface: .xlsx and .ods workbooks read and written by plexo_office.so, which
   the program loads (dlopen) at the first office file it reads or writes, so that liborcus, libzip,
   libxlsxwriter and what they bring (a shared C++ library, libcrypto, boost) are loaded only then. The
   interface is plain C: the program and the module may each carry a C++ library of their own, and no
   C++ object, exception or allocation crosses it. Everything the module hands out stays its own until
   the matching free function is called. */
#ifndef PLEXO_OFFICE_H
#define PLEXO_OFFICE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Changes whenever any type or function below changes: a module of another version is refused. */
#define PLEXO_OFFICE_VERSION 1u
/* The module's file name and the one symbol the program looks up in it. */
#define PLEXO_OFFICE_FILE "plexo_office.so"
#define PLEXO_OFFICE_ENTRY "plexo_office_entry"

enum { PLEXO_OFFICE_XLSX = 0, PLEXO_OFFICE_ODS = 1 };
/* What a cell holds; as the values of office::BookValue. */
enum { PLEXO_OFFICE_NUMBER = 0, PLEXO_OFFICE_TEXT = 1, PLEXO_OFFICE_BOOLEAN = 2, PLEXO_OFFICE_ERROR = 3 };

/* A text: UTF-8 bytes, not ended by a NUL. */
typedef struct plexo_office_text {
    const char* data;
    size_t length;
} plexo_office_text;

/* One cell: the fields of office::BookCell (office/book.h). */
typedef struct plexo_office_cell {
    int32_t row, col; /* from 0 */
    int32_t kind;     /* PLEXO_OFFICE_NUMBER ... */
    int32_t date;     /* 1: the number is a date or time */
    double number;
    plexo_office_text text;
    plexo_office_text formula;
    int32_t formula_row, formula_col;
} plexo_office_cell;

/* A workbook read: every sheet's name and the cells of the one asked for (office::Book). */
typedef struct plexo_office_book {
    const plexo_office_text* sheet_names;
    size_t sheet_count;
    int32_t sheet_index; /* -1: no such sheet */
    plexo_office_text sheet_name;
    const plexo_office_cell* cells;
    size_t cell_count;
    int32_t rows, cols;
    int64_t beyond;
    double origin_to_plexo;
} plexo_office_book;

typedef struct plexo_office_functions {
    uint32_t version; /* PLEXO_OFFICE_VERSION */
    /* The workbook of the format in bytes, its sheet wanted (letter case ignored; empty: the first).
       NULL when the bytes are no such workbook or memory ran out, with the reason, NUL-ended, in error
       (error_size bytes at most). */
    const plexo_office_book* (*read_book)(const char* bytes, size_t size, int32_t format,
                                          plexo_office_text wanted, char* error, size_t error_size);
    void (*free_book)(const plexo_office_book* book);
    /* The bytes of a workbook of one sheet of rows x cols holding count cells (row by row, left to
       right; kinds NUMBER, TEXT and ERROR, the last written as the value that is not there), put in
       *bytes and *size. 0, with the reason in error, when the library failed. */
    int32_t (*write_book)(int32_t format, int32_t rows, int32_t cols, const plexo_office_cell* cells,
                          size_t count, char** bytes, size_t* size, char* error, size_t error_size);
    void (*free_bytes)(char* bytes);
} plexo_office_functions;

/* The module's one exported symbol. */
const plexo_office_functions* plexo_office_entry(void);

#ifdef __cplusplus
}
#endif

#endif
