<?xml version="1.0" encoding="UTF-8"?>
<!--
  The music report: the project's properties and one line per piece of music (type, start,
  length, variation), without the licensing columns of the cue sheet. Reads "report.xml".
  Every value is written as text: nothing in the document becomes markup.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.01//EN" doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:template match="/cuesheet">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="ProjectProperties/Project"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; font-size: 10pt; margin: 24px; }
          table { border-collapse: collapse; }
          th, td { text-align: left; padding: 3px 10px 3px 0; border-bottom: 1px solid #ddd; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="ProjectProperties/Project"/></h1>
        <p>
          <xsl:value-of select="ProjectProperties/Date"/><br/>
          Project length <xsl:value-of select="ProjectProperties/ProjectLength"/>,
          audio <xsl:value-of select="ProjectProperties/TotalAudioLength"/>
        </p>
        <p style="white-space: pre-wrap"><xsl:value-of select="ProjectProperties/AdditionalInfo1"/></p>
        <h2><xsl:value-of select="AudioBlocksDescriptionsTitle"/></h2>
        <table>
          <tr><th>#</th><th>Name</th><th>Kind</th><th>Start</th><th>Length</th><th>Variation</th></tr>
          <xsl:for-each select="Elements/Element">
            <tr>
              <td><xsl:value-of select="BlockNumber"/></td>
              <td><xsl:value-of select="@name"/></td>
              <td><xsl:value-of select="@type"/></td>
              <td><xsl:value-of select="start"/></td>
              <td><xsl:value-of select="length"/></td>
              <td><xsl:value-of select="variation"/></td>
            </tr>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
