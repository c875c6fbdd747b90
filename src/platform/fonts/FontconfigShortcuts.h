#pragma once
// fontconfig's FcFontMatch, FcFontList and FcLangSetHasLang for the whole process, with
// shortcuts for three questions Qt's font database asks of every face, which fontconfig
// answers with more work than they need (with 2,000 faces most of the work to the
// palette's first paint):
// - the rendering settings of a face Qt loads (hinting, anti-aliasing, sub-pixel order),
//   asked as a match of a pattern that names the face's file and index: fontconfig scores
//   every face against it, although the file decides. It is answered from that face's own
//   entry, run through the same rules as fontconfig's answer. So is the match for a font
//   engine made of a face's bytes (its pattern names only the family and size), while the
//   thread says whose bytes they are (FaceOfBytes).
// - the list of every face with the objects Qt reads: fontconfig matches each entry against
//   the empty pattern, copies and hashes it to leave out duplicates, of which there are none
//   when the file and index are listed. It is every face's entry as fontconfig holds it, or
//   the entries of one family while the list is cut down to it (listOnlyFamily).
// - which of 32 languages each face's set of languages has: fontconfig compares each
//   language it lacks with its neighbours in its table. A set with the same contents as one
//   asked before (the faces of a family) gets the answers fontconfig gave for that one.
// Any other match or list is fontconfig's own.

#include <QString>

#include <string>

namespace rbx {

// Makes fontconfig's configuration (its files, as FONTCONFIG_FILE or the default name them)
// and the installed faces current, as FcInit does, without parsing the configuration
// templates beside them (conf.avail), which FcInit reads only to describe them to
// fc-conflist: a third of fontconfig's start. Called before anything else uses fontconfig;
// later calls do nothing.
void initFontconfig();

// Until listEveryFace(), the list of every face that Qt's font database is filled from
// holds only the faces of this family (with none, every face): a database that the
// program's own text needs alone is filled from a few faces instead of every installed one.
void listOnlyFamily(const QString& family);
// The list of every face holds every face again; answers whether it was cut down.
bool listEveryFace();
// The family the list is cut down to; empty when it is not.
QString listedOnlyFamily();
// Lets go of the answers about faces' languages that the calling thread keeps while Qt's
// font database is filled (some hundred KiB, of no use once the filling has ended).
void forgetLanguageAnswers();

// While it lives, the font engine that the calling thread makes of a face's bytes takes its
// rendering settings from that face's own entry (the installed face with this file and
// index) instead of from a match of its family name against every installed face.
class FaceOfBytes {
public:
    FaceOfBytes(const QString& file, int index);
    ~FaceOfBytes();
    FaceOfBytes(const FaceOfBytes&) = delete;
    FaceOfBytes& operator=(const FaceOfBytes&) = delete;

    const std::string& file() const { return file_; }
    int index() const { return index_; }

private:
    std::string file_;
    int index_;
    const FaceOfBytes* previous_;
};

// Looks up fontconfig's own functions, which the other questions are handed to; answers
// whether they were found. Called by the font backend, so that every program with fonts
// holds the shortcuts.
bool prepareFontconfigShortcuts();

} // namespace rbx
