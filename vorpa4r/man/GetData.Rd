\name{GetData}
\alias{GetData}
\title{Read All Values of a Vorpa Identifier}
\description{
  Reads all stored values of a parameter or variable into a data frame, or the value of a
  scalar into a vector of length 1. Without an engine the package first tries the engine
  library a Vorpa host has loaded, by its file name \file{libvorpa3.so}.
}
\usage{
GetData(identifierName)
}
\arguments{
  \item{identifierName}{one character string, not \code{NA}: the identifier's name, prefix included
    (\code{"lib::Rate"}).}
}
\value{
  For an identifier of dimension \eqn{n}, a data frame of one row per stored value, in the
  engine's order, with \eqn{n + 1} columns: one per index position, named after its domain
  set, holding labels (or integers for a set of integers), then the value column, named
  after the identifier without its prefix. An element-valued identifier's value column holds
  labels and is named after its range set. A name that occurs twice is made unique as
  \code{make.unique} does: a parameter \code{Distance(c, d)} over indices of \code{Cities}
  gives the columns \code{Cities}, \code{Cities.1} and \code{Distance}. \code{\link{SetData}}
  matches columns by exactly these names.

  Values equal to the default (0, the empty string, no element) are not stored, so they have
  no row. For a scalar, a numeric, integer or character vector of length 1.

  An element-valued identifier without an element reads as \code{""} (as \code{NA} where
  its elements are integers); \code{\link{SetData}} writes \code{""} (\code{NA}) as no
  element.
}
\section{Many string values}{
  The string values of a large read (4096 rows or more) come back as a character vector
  whose R strings are made when they are first used: R's global cache of strings, which
  every new string must go through, is most of the cost of reading distinct texts. The
  vector behaves as any character vector (its values, encodings, \code{identical},
  \code{saveRDS}); a script that uses only a few of the strings, or writes the frame back
  with \code{\link{SetData}}, does not pay for the rest, and one that uses them all pays
  about what an eager read would have paid. The vector keeps its texts, about their UTF-8
  size, until its last string is made.
}
\section{Integers R cannot hold}{
  The engine's integers include -2147483648, which R's integers reserve for \code{NA}. When an
  identifier of integer storage holds that value, its value column (or its scalar value) is
  returned as double, so that no stored value reads as \code{NA}, and a warning names the
  identifier. \code{\link{SetData}} writes such doubles back as the integers they are.
}
\seealso{\code{\link{SetData}}}
\examples{
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpa(engine)
  OpenProject(system.file("extdata", "transport.json", package = "vorpa4r"))
  print(GetData("Distance"))  # columns Cities, Cities.1, Distance
  print(GetData("Budget"))    # a scalar
  CloseProject()
}
}
