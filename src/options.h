// The command line: the options and N, read into the settings of a run.
#ifndef EDORATIOS_OPTIONS_H_
#define EDORATIOS_OPTIONS_H_

#include <iosfwd>

#include "edos.h"
#include "format.h"
#include "harmonics.h"
#include "temperament.h"

enum action { runtable, showhelp, showversion, misuse };

// The table to write: the ratios of the steps, the harmonics of N, a
// table of equal divisions, one of the ratios asked for, or what N
// tempers.
enum tablekind {
  steptable,
  harmonicstable,
  edostable,
  ratiotable,
  temperamenttable,
  tablekindcount
};

// The tables an option means something to, as a mask of their kinds.
enum tablemask : unsigned {
  forsteps = 1u << steptable,
  forharmonics = 1u << harmonicstable,
  foredos = 1u << edostable,
  forratios = 1u << ratiotable,
  fortemperaments = 1u << temperamenttable,
  foralltables = (1u << tablekindcount) - 1
};

struct options {
  action act;
  tablekind kind;
  tablesettings table;  // val is set only with hasval
  harmonicsettings harmonics;
  edosettings edos;
  temperamentsettings temperament;
  const char *ratios;  // the list of --ratio, each read without fault
  int64_t n;           // N, set only with hasn
  const char *ntext;   // as the command line wrote it, if it did
  bool hasn;           // N came from the command line
  bool hasval;         // so did the val
  char message[512];   // what is wrong, for misuse; empty when getopt
                       // has said it already
};

// Reads the command line. Anything but a table to write, help or the
// version is misuse.
options parseoptions(int argc, char **argv);

// How the page's form asks for an option: not at all, as a box to tick, a
// choice of the formats, boxes for the primes, a number or any text.
enum formfield {
  noformfield,
  flagfield,
  formatfield,
  primesfield,
  numberfield,
  textfield
};

// The options, in the order --help lists them; one table serves
// getopt_long, the help and the page's form. Each has its long name, its
// letter or 0, the name of what it takes or null, its lines of help, a
// later line that hangs under the first starting with two spaces, its
// field in the form, where what it takes may be left out, the words it may
// be, separated by commas, the plain words that label it on the page, and
// the tables it means something to.
struct optioninfo {
  const char *name;
  char letter;
  const char *argument;
  const char *help;
  formfield field;
  const char *choices;
  const char *label;
  unsigned tables;
};

enum optionid {
  formatoption,
  centsoption,
  relativeoption,
  limitsoption,
  valoption,
  directoption,
  countoption,
  oddlimitoption,
  maxtermoption,
  unisonoption,
  skipemptyoption,
  stepsoption,
  precisionoption,
  harmonicsoption,
  ratiooption,
  edosoption,
  consistentoption,
  distinctoption,
  recordsoption,
  jobsoption,
  temperamentoption,
  subgroupsoption,
  tempersoption,
  helpoption,
  versionoption,
  optioncount
};

extern const optioninfo optiontable[optioncount];

// Writes the help that --help shows.
void writeusage(std::ostream &out);

// Reads N as `in >> int` does, from a stream with its default settings. False
// when the input ends before anything but white space, where there is no
// number to read at all.
bool readn(std::istream &in, int32_t &n);

// Completes the settings of a table to write: N from `in` unless the
// command line gave it, and each prime at its closest count unless the
// command line gave a val. False when `in` holds no number.
bool completesettings(options &o, std::istream &in);

// Whether the steps asked for with --steps are steps of N, once N is known;
// where not, the options are misuse and say why.
bool stepsofn(options &o);

#endif  // EDORATIOS_OPTIONS_H_
