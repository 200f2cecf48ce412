\name{UpdateData}
\alias{UpdateData}
\title{Change Some Values of a Vorpa Identifier}
\description{
  Assigns the rows of a data frame to a parameter or variable and keeps every other value
  it holds; for a scalar, assigns it from the first value of an R object.
}
\usage{
UpdateData(data, identifierName, modeForUnknownElements)
}
\arguments{
  \item{data}{a data frame (or an object \code{as.data.frame} accepts) with the same columns
    as \code{\link{SetData}} takes: one per index position, then the value.}
  \item{identifierName}{one character string, not \code{NA}: the identifier's name, prefix included.}
  \item{modeForUnknownElements}{\code{0}: a label that a domain set lacks is an error;
    \code{1}: such a label is added to the set.}
}
\details{
  \code{UpdateData} takes the same data and makes the same checks as \code{SetData}, and is
  all or nothing like it: every row is translated and checked before anything is written,
  and should the engine refuse a value, the values the call replaced are put back. A row
  whose value is the identifier's default removes that value; of several rows for one
  tuple, the last one counts.

  Its cost follows the rows given, not the values the identifier holds, which suits
  iterative algorithms that change a few values between solves.
}
\value{
  \code{NULL}, invisibly.
}
\seealso{\code{\link{SetData}}, \code{\link{GetData}}}
\examples{
try(UpdateData(data.frame(), "Rate", 2))  # the mode must be 0 or 1
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpa(engine)
  OpenProject(system.file("extdata", "transport.json", package = "vorpa4r"))
  SetData(data.frame(Cities = c("Paris", "Rome"), Rate = c(0.5, 0.75)), "Rate", 0)
  UpdateData(data.frame(Cities = "Rome", Rate = 0.8), "Rate", 0)  # Paris keeps 0.5
  UpdateData(data.frame(Cities = "Madrid", Rate = 1), "Rate", 1)
  print(GetData("Rate"))  # Paris 0.5, Rome 0.8, Madrid 1
  CloseProject()
}
}
