// Word-processor documents (.docx): placeholders in the text replaced, the cells of its tables read, saved as a
// new file. The package is kept in memory; parts the program does not change are written back as they were.
#pragma once

#include "platform/message_error.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace docs {

class Error : public platform::MessageError {
public:
    using MessageError::MessageError;
};

// Placeholders and their values, in the order they are looked for.
using Replacements = std::vector<std::pair<QString, QString>>;

class Document {
public:
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    // Throws Error naming the file when it is missing, damaged or not a .docx document.
    static Document open(const QString& path);
    // A template as the program names it ("zin.doc"): the .docx of that base name. A missing template is an
    // Error naming it.
    static Document openTemplate(const QString& path);

    // A new document of plain paragraphs (line breaks inside one become line breaks), for templates a new
    // installation starts with.
    static Document plain(const QStringList& paragraphs);
    // The body's text: paragraphs (those of table cells too) joined by "\n".
    QString text() const;

    // Replaces every occurrence of `placeholder` ("<NUMZ>") in the body, headers and footers, also where the
    // word processor split it over several runs. Line breaks in `value` become line breaks; an empty value
    // removes the placeholder. Returns the number of occurrences replaced.
    int replace(const QString& placeholder, const QString& value);
    // Every placeholder of the list replaced in one pass: a value holding the text of another placeholder is
    // written as it stands. Returns the number of occurrences replaced.
    int replaceAll(const Replacements& pairs);

    // Tables of the body in document order (nested tables are part of their cell's text only), from 1;
    // rows and cells from 1 as the word processor counts them. A cell's paragraphs are joined by "\n".
    int tableCount() const;
    std::vector<std::vector<QString>> table(int index) const;    // Error when there is no such table
    QString cell(int table, int row, int column) const;         // empty outside the table

    // Saved as .docx: a name ending in ".doc" gets ".docx". Throws Error when the file is open in another
    // program, read-only or cannot be written.
    void save(const QString& path);

private:
    Document();
    struct Data;
    std::unique_ptr<Data> d_;
};

// The name a document written as "name.doc" is saved under: "name.docx".
QString docxPath(const QString& path);

} // namespace docs
