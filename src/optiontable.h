// The table of options, as data: one table serves getopt_long, the help and
// the page's form, and says which tables each option means something to.
#ifndef EDORATIOS_OPTIONTABLE_H_
#define EDORATIOS_OPTIONTABLE_H_

#include "tables.h"

// The tables an option means something to, as a mask of their kinds.
enum tablemask : unsigned {
  forsteps = 1u << steptable,
  forharmonics = 1u << harmonicstable,
  foredos = 1u << edostable,
  forratios = 1u << ratiotable,
  fortemperaments = 1u << temperamenttable,
  formos = 1u << mostable,
  forjoin = 1u << jointable,
  forjoins = 1u << joinstable,
  foralltables = (1u << tablekindcount) - 1
};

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
// be, separated by commas, the plain words that label it on the page, the
// tables it means something to, and whether what it takes may be left out
// where it has no words to be.
struct optioninfo {
  const char *name;
  char letter;
  const char *argument;
  const char *help;
  formfield field;
  const char *choices;
  const char *label;
  unsigned tables;
  bool optional;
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
  mosoption,
  joinoption,
  maxnotesoption,
  joinsoption,
  byoption,
  generatoroption,
  notesoption,
  periodsoption,
  justoption,
  baseoption,
  equaveoption,
  namesoption,
  tonicoption,
  helpoption,
  versionoption,
  optioncount
};

extern const optioninfo optiontable[optioncount];

// The option of the long name `name`, or -1.
int optionnamed(const char *name);

#endif  // EDORATIOS_OPTIONTABLE_H_
