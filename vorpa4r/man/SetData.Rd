\name{SetData}
\alias{SetData}
\title{Replace All Values of a Vorpa Identifier}
\description{
  Replaces all values of a parameter or variable by the rows of a data frame, or assigns a
  scalar from the first value of an R object.
}
\usage{
SetData(data, identifierName, modeForUnknownElements)
}
\arguments{
  \item{data}{a data frame (or an object \code{as.data.frame} accepts) with one column per
    index position and one for the value. When its column names are exactly those that
    \code{\link{GetData}} gives for the identifier (\code{Cities.1} for a second position
    over \code{Cities}, the range set's name for an element value), each once, in any order,
    columns are matched by name; otherwise (names missing, repeated or others) by position.}
  \item{identifierName}{one character string, not \code{NA}: the identifier's name, prefix included.}
  \item{modeForUnknownElements}{exactly \code{0}: a label that a domain set lacks is an
    error; exactly \code{1}: such a label is added to the set, and to every set it is
    declared within. A value of an element-valued identifier must be a label of the range set
    or become one in this write: one that a domain set adds, where that domain set is the
    range set or lies within it.}
}
\details{
  Every row is translated and checked before the identifier is changed: a refused write
  leaves the identifier and its sets as they were, and its message names the column (number
  and name), the row and the value. Refused are: a missing value (\code{NA}) as a label or
  a text; text that is not valid in its encoding; a factor, \code{Date}, \code{POSIXct},
  \code{difftime} or \code{integer64} column where numbers are stored (convert explicitly,
  e.g. \code{as.numeric(as.character(x))}); a matrix column of more than one column, and a
  data frame as a column (give each of its columns a column of its own); an environment or
  a function as a column; data that is no data frame and that \code{as.data.frame} has no
  method for; a list classed as a data frame whose columns are not equally long; a number with a fraction, or outside the integer range,
  where integers are stored; labels of a set of integers that are no integers; and, in mode
  0, labels that their sets lack (the message gives the first row and how many rows have
  such labels). A factor's labels are its level texts; a factor whose levels are no texts is
  refused. An \code{integer64}'s labels and texts are its integers' digits, whether or not
  the package that made it is loaded. Numbers given as labels are their texts as
  \code{as.character} gives them, except that a double holding a whole number below
  \eqn{10^{15}}{10^15} in magnitude is its digits (\code{1e5} is the label \code{"100000"}, not
  \code{"1e+05"}), as in an integer column, also where the double has a class (\code{I()}'s,
  or one that only marks what the numbers mean) whose \code{as.character} gives R's text of
  the number; texts of a class's own (a \code{Date}'s) are kept. A \code{POSIXlt} column
  gives the labels and texts of the \code{POSIXct} that \code{as.POSIXct} makes of it.
  The conversions are base R's (\code{as.data.frame}, \code{as.character}), whatever the
  caller's global environment names so; the methods of a class are found as from R code. A text value is
  \code{as.character}'s text of the number. An error in a class's \code{as.character}
  refuses the write: its message then starts with the column, and the error keeps its class. A name or a call given as \code{data} is refused, not evaluated, and so is a data
  frame of more than 2147483647 rows.

  Values equal to the default (0, the empty string, no element) are not stored: they are
  gone on the next read. Rows with the same tuple are all assigned, in order, so the last one
  stays. Labels added in mode 1 stay in their sets. When the engine refuses to add a label (one its
  set cannot hold, such as an integer outside -1073741821 to 1073741825), the error gives
  the engine's reason. \code{""} as the value of an element-valued identifier (\code{NA} where its
  elements are integers) means no element.

  A process forked from the one whose engine holds the model (as by
  \code{parallel::mclapply}) may read it, but a write there is refused: it would change only
  that process's copy of the engine's memory, and be lost. Write what the forked processes
  compute from the process that loaded the engine, or have them open a project of their own.
}
\value{
  \code{NULL}, invisibly.
}
\seealso{\code{\link{GetData}}}
\examples{
try(SetData(data.frame(), "Rate", 2))  # the mode must be 0 or 1
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpa(engine)
  OpenProject(system.file("extdata", "transport.json", package = "vorpa4r"))
  SetData(data.frame(Cities = c("Paris", "Rome"), Rate = c(0.5, 0.75)), "Rate", 0)
  SetData(data.frame(Rate = 1, Cities = "Madrid"), "Rate", 1)  # by name; adds Madrid
  print(GetData("Rate"))
  try(SetData(data.frame(Cities = "Oslo", Rate = 1), "Rate", 0))  # Oslo is unknown
  SetData(4.5, "Budget", 0)
  print(GetData("Budget"))
  CloseProject()
}
}
