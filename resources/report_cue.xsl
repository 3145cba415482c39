<?xml version="1.0" encoding="UTF-8"?>
<!--
  The cue sheet: the project's properties, then one row per piece of music with its composers
  and publishers, for licensing paperwork. Reads the "report.xml" document (root "cuesheet").
  Every value is written as text: nothing in the document becomes markup.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.01//EN" doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:template match="/cuesheet">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="title"/> – <xsl:value-of select="ProjectProperties/Project"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; font-size: 10pt; color: #222; margin: 24px; }
          h1 { font-size: 18pt; margin: 0 0 4px 0; }
          h2 { font-size: 12pt; margin: 24px 0 8px 0; border-bottom: 2px solid #335; padding-bottom: 2px; }
          table.props td { padding: 2px 12px 2px 0; vertical-align: top; }
          table.props td.key { color: #555; white-space: nowrap; }
          table.cues { border-collapse: collapse; width: 100%; }
          table.cues th { background: #335; color: #fff; text-align: left; padding: 4px 6px; }
          table.cues td { border-bottom: 1px solid #ccd; padding: 4px 6px; vertical-align: top; }
          table.cues tr:nth-child(even) td { background: #f2f3f8; }
          td.num, td.time { white-space: nowrap; font-family: "DejaVu Sans Mono", monospace; }
          .info { white-space: pre-wrap; }
          .none { color: #999; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="title"/></h1>
        <xsl:apply-templates select="ProjectProperties"/>
        <h2><xsl:value-of select="AudioBlocksDescriptionsTitle"/></h2>
        <table class="cues">
          <tr>
            <th>#</th><th>Title</th><th>Cue ID</th><th>Start</th><th>Length</th>
            <th>Composers</th><th>Publishers</th>
          </tr>
          <xsl:apply-templates select="Elements/Element"/>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="ProjectProperties">
    <table class="props">
      <tr><td class="key">Project</td><td><xsl:value-of select="Project"/></td></tr>
      <tr><td class="key">Date</td><td><xsl:value-of select="Date"/></td></tr>
      <tr><td class="key">Project file</td><td><xsl:value-of select="URL"/></td></tr>
      <tr><td class="key">Project length</td><td><xsl:value-of select="ProjectLength"/></td></tr>
      <tr><td class="key">Total audio length</td><td><xsl:value-of select="TotalAudioLength"/></td></tr>
      <tr><td class="key">Video</td><td><xsl:value-of select="VideoFile"/></td></tr>
      <tr><td class="key">Information</td><td class="info"><xsl:value-of select="AdditionalInfo1"/></td></tr>
    </table>
  </xsl:template>

  <xsl:template match="Element">
    <tr>
      <td class="num"><xsl:value-of select="BlockNumber"/></td>
      <td>
        <xsl:value-of select="@name"/>
        <xsl:if test="variation != ''"> (<xsl:value-of select="variation"/>)</xsl:if>
      </td>
      <!-- A file of the user's own (a hit file, an audio clip) has no catalogue cue: cue id 0. -->
      <td class="num"><xsl:if test="number(@CueID) &gt; 0"><xsl:value-of select="@CueID"/></xsl:if></td>
      <td class="time"><xsl:value-of select="start"/></td>
      <td class="time"><xsl:value-of select="length"/></td>
      <td>
        <xsl:for-each select="Composer">
          <div>
            <xsl:value-of select="@name"/>
            <xsl:if test="@affiliation != ''"> (<xsl:value-of select="@affiliation"/>)</xsl:if>
            <xsl:if test="@ComposerShare != ''"> <xsl:text> </xsl:text><xsl:value-of select="@ComposerShare"/></xsl:if>
          </div>
        </xsl:for-each>
        <xsl:if test="not(Composer)"><span class="none">–</span></xsl:if>
      </td>
      <td>
        <xsl:for-each select="Publisher">
          <div>
            <xsl:value-of select="@name"/>
            <xsl:if test="@affiliation != ''"> (<xsl:value-of select="@affiliation"/>)</xsl:if>
            <xsl:if test="@PublisherShare != ''"><xsl:text> </xsl:text><xsl:value-of select="@PublisherShare"/></xsl:if>
          </div>
        </xsl:for-each>
        <xsl:if test="not(Publisher)"><span class="none">–</span></xsl:if>
      </td>
    </tr>
  </xsl:template>
</xsl:stylesheet>
