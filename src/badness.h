// The simple and logflat badness of a temperament, as the pages normalise
// them, from its error and complexity in the plain norm of its elements.
#ifndef EDORATIOS_BADNESS_H_
#define EDORATIOS_BADNESS_H_

// A temperament's badness: none where its rank is the count of elements,
// as it tempers nothing out. For the mapping M of rank r in k elements, its
// weighted just map J and G(A) the determinant of the weighted Gram matrix
// of the rows of A: the simple badness S = sqrt(G([J; M]) / C(k, r + 1)),
// the complexity K = sqrt(G(M) / C(k, r)) and the logflat badness
// S K^(r / (k - r)).
struct badness {
  bool defined;
  long double simple;
  long double complexity;
  long double logflat;
};

// From the TE error in cents and the complexity sqrt(G(M)) / k^(r/2) that
// tuningsof gives in the plain norm.
badness badnessof(int k, int rank, long double error, long double complexity);

#endif  // EDORATIOS_BADNESS_H_
